# bench/peers's table, from its times file: one line a run,
# "MODE PAYLOAD ROUND WHO MILLISECONDS", round 0 the uncounted warm-up.
#   awk -v rounds=N -f table.awk times
# Prints each one's median time with its range, and the median and range of
# the rounds' ratios of ours to each peer and to the fastest peer of that
# round, with the target for the mode and whether it is met. The peers are
# NSIS as makensis makes it (its check of its own data on), NSIS with the
# check off and MSI.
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
  npeers = split("nsis nsis-nocheck msi", peers, " ")
  split("NSIS,NSIS no check,MSI", label, ",")
  printf "%-16s %-22s %-22s %-22s %-22s\n", "seconds", "ours", "NSIS", "NSIS no check", "MSI"
  split("warm sample,warm heavy,cold sample,cold heavy,desktop sample,desktop heavy", cases, ",")
  for (c = 1; c <= 6; c++) {
    key = cases[c]
    ours = fastest = ""
    for (p = 1; p <= npeers; p++) { times[p] = ""; ratios[p] = "" }
    for (r = 1; r <= rounds; r++) {
      a = seconds[key " " r " ours"]
      complete = a != ""
      for (p = 1; p <= npeers; p++) if (seconds[key " " r " " peers[p]] == "") complete = 0
      if (!complete) continue
      ours = ours " " a
      best = ""
      for (p = 1; p <= npeers; p++) {
        b = seconds[key " " r " " peers[p]]
        times[p] = times[p] " " b; ratios[p] = ratios[p] " " a / b
        if (best == "" || b < best) best = b
      }
      fastest = fastest " " a / best
    }
    if (ours == "") continue
    printf "%-16s %-22s %-22s %-22s %-22s\n", key, stats(ours), stats(times[1]), stats(times[2]), stats(times[3])
    line = "  ratios ours/"
    for (p = 1; p <= npeers; p++) line = line label[p] " " stats(ratios[p]) (p < npeers ? ", ours/" : "")
    print line
    printf "  ratio ours/fastest peer %s\n", stats(fastest)
    # Where the peers' window is what a person sees, against the fastest of
    # them; on a bare server, against NSIS without its check, the faster NSIS.
    if (key ~ /^desktop/) {
      verdict = median(fastest) <= 1.0 ? "met" : "NOT met"
      target = "ours/fastest peer <= 1.00"
    } else {
      verdict = median(ratios[2]) <= 1.2 ? "met" : "NOT met"
      target = "ours/NSIS no check <= 1.20"
    }
    printf "  target %s: %s\n", target, verdict
  }
}
