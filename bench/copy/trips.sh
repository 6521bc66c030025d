#!/usr/bin/env bash
# What one copied file costs the copy engine and a plain CopyFileA loop under
# Wine, counted rather than timed: the wineserver requests per file (from the
# server's own trace, WINEDEBUG=+server) and the folder reads per file (the
# passes over a folder that Wine makes to look a name up without regard to
# case, and the entries they read; from strace of the program). FILES small
# files of 4 KiB go into one empty folder, as bench/copy's do.
#   bench/copy/trips.sh [BUILD_DIR] [FILES]      (default build/win32, 1000)
# Prints, for each, the median over the files of each figure, and which
# requests make up a typical file. Needs strace (installed when missing);
# KEEP=1 keeps the traces.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/../..
source "$(dirname "$0")/../../tests/e2e/lib/runner.sh"
e2e_start bench/copy/trips "${1:-}"
files=${2:-1000}
if ! command -v strace >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get -o DPkg::Lock::Timeout=300 install -y -q --no-install-recommends strace
fi
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/prepare.sh"
copy_bench_prepare copy-trips
{
  printf '[Symbols]\r\nAPP_TITLE = "Copy Trips"\r\n[small]\r\n'
  for (( i = 0; i < files; i++ )); do
    name=$(printf 's%04d.dat' "$i")
    head -c 4096 /dev/urandom >"$C/medium/$name"
    printf '%s\r\n' "$name"
  done
} >"$C/medium/setupNT.ini"

# One round of bench/copy's program (a warm-up and a counted copy of each):
# the server started first, its trace kept; the program under strace.
wine_in "$PREFIX" "$WINESERVER" -p 2>"$WORK/server.txt"
wine_in "$PREFIX" "$(wine_exe)" cmd /c exit >/dev/null 2>&1 || true
WINEDEBUG=+server wine_in "$PREFIX" strace -f --seccomp-bpf -e trace=statx,stat64,getdents64 \
  -o "$WORK/strace.txt" "$(wine_exe)" 'C:\copy_bench.exe' 'C:\medium\setupNT.ini' 'C:\medium\' \
  'C:\out\' 1 small >"$WORK/bench.txt" 2>&1 || { cat "$WORK/bench.txt" >&2; e2e_die "the copy failed"; }
wine_stop "$PREFIX"

# Each file's share of a trace begins where its source is opened (in the
# server's trace) or looked up (in strace's) and is the engine's or the
# loop's by the destination folder it names next. Medians over the files, so
# that the work between the copies (emptying the folders) does not count.
echo "== bench/copy/trips: $files files of 4 KiB into one folder ($WINE_ARCH)"
awk '
  function median(list,   v, n, i, j, t) {
    n = split(list, v, " ")
    for (i = 2; i <= n; i++)
      for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return v[int((n + 1) / 2)]
  }
  function end_file() {
    if (kind == "") return
    if (in_server) {
      requests[kind] = requests[kind] " " n; typical[kind, calls]++
    } else {
      passes[kind] = passes[kind] " " p; entries[kind] = entries[kind] " " e
    }
  }
  function start_file() { end_file(); n = 0; p = 0; e = 0; calls = ""; kind = "" }
  # The side of a file by the first destination folder (a plain string) named.
  function side(engine, plain) {
    if (kind == "" && index($0, engine)) kind = "engine"
    if (kind == "" && index($0, plain)) kind = "CopyFileA"
  }
  FNR == 1 { end_file(); kind = ""; in_server = FILENAME ~ /server/ }
  # The server: the requests of the thread that opens the sources (replies
  # are left out).
  in_server {
    if (!thread && /create_file\(.*\\\\medium\\\\s[0-9]/) thread = $1
    if ($1 != thread || !/^[0-9a-f]+: [a-z_]+\( /) next
    if (/create_file\(.*\\\\medium\\\\s[0-9]/) start_file()
    side("\\\\out\\\\engine\\\\", "\\\\out\\\\plain\\\\")
    n++; request = $2; sub(/\(.*/, "", request); calls = calls " " request
    next
  }
  # The program: each pass over a folder ends with a read of no entries.
  /stat(x|64)\(.*\/medium\/s[0-9]/ { start_file() }
  { side("/out/engine/", "/out/plain/") }
  /getdents64\(/ {
    if ($NF == "0") p++
    if (match($0, /\/\* [0-9]+ entries \*\//)) e += substr($0, RSTART + 3, RLENGTH - 14)
  }
  END {
    end_file()
    for (key in typical) {
      split(key, part, SUBSEP)
      if (typical[key] > most[part[1]]) { most[part[1]] = typical[key]; sequence[part[1]] = part[2] }
    }
    for (k in sequence) {
      printf "%-9s wineserver requests per file: %s:%s\n", k, median(requests[k]), sequence[k]
      printf "%-9s folder passes per file: %s, folder entries read per file: %s\n", k, median(passes[k]),
        median(entries[k])
    }
  }
' "$WORK/server.txt" "$WORK/strace.txt"
