# bench/peers's table, from its times file: one line a run,
# "MODE PAYLOAD ROUND WHO MILLISECONDS", round 0 the uncounted warm-up.
#   awk -v rounds=N -f table.awk times
# Prints each one's median time with its range, and the median and range of
# the rounds' ratios ours / NSIS, ours / MSI and ours / the faster peer of
# that round, with the target for the mode.
function sort_values(list, out,   n, i, j, t) {
  n = split(list, out, " ")
  for (i = 2; i <= n; i++) {
    for (j = i; j > 1 && out[j - 1] > out[j]; j--) { t = out[j]; out[j] = out[j - 1]; out[j - 1] = t }
  }
  return n
}
function median(list,   n, v) {
  n = sort_values(list, v)
  return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
}
function stats(list,   n, v) {
  n = sort_values(list, v)
  return sprintf("%.3f [%.3f .. %.3f]", median(list), v[1], v[n])
}
$3 > 0 { seconds[$1 " " $2 " " $3 " " $4] = $5 / 1000 }
END {
  printf "%-15s %-24s %-24s %-24s\n", "", "ours s", "NSIS s", "MSI s"
  split("nowm sample,nowm heavy,desktop sample,desktop heavy", cases, ",")
  for (c = 1; c <= 4; c++) {
    key = cases[c]
    ours = nsis = msi = toNsis = toMsi = toFaster = ""
    for (r = 1; r <= rounds; r++) {
      a = seconds[key " " r " ours"]; b = seconds[key " " r " nsis"]; m = seconds[key " " r " msi"]
      if (a == "" || b == "" || m == "") continue
      ours = ours " " a; nsis = nsis " " b; msi = msi " " m
      toNsis = toNsis " " a / b; toMsi = toMsi " " a / m; toFaster = toFaster " " a / (b < m ? b : m)
    }
    if (ours == "") continue
    printf "%-15s %-24s %-24s %-24s\n", key, stats(ours), stats(nsis), stats(msi)
    if (key ~ /^desktop/) {
      verdict = median(toFaster) <= 1.0 ? "met" : "NOT met"
      target = "ours/faster peer <= 1.00"
    } else {
      verdict = median(toNsis) <= 1.2 ? "met" : "NOT met"
      target = "ours/NSIS <= 1.20"
    }
    printf "  ratios: ours/NSIS %s, ours/MSI %s, ours/faster peer %s\n", stats(toNsis), stats(toMsi), stats(toFaster)
    printf "  target %s: %s\n", target, verdict
  }
}
