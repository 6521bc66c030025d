#!/usr/bin/env bash
# Time from start to the first dialog: setup.exe on the sample medium, answered
# so that it leaves at its first dialog, against a program that only opens a
# window, in turn in the same Wine prefix. Prints each one's median wall time
# and the median of the pairwise ratios. Run after building the win32 preset.
# Usage: bench/startup/run.sh [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
# shellcheck source-path=SCRIPTDIR/../..
source scripts/lib/wine.sh

runs=${1:-7}
build=build/win32
medium=$build/medium/disk
baseline=$build/bench/startup/startup_baseline.exe
for file in "$medium/setup.exe" "$baseline"; do
  [ -f "$file" ] || { echo "bench: $file is missing; build the win32 preset first" >&2; exit 1; }
done

work=$root/build/wine/bench-startup
wine_pristine "$root/build/wine/pristine"
wine_clone "$root/build/wine/pristine" "$work/prefix"
stage_medium "$medium" "$work/cd"
cp "$baseline" "$work/cd/SETUP/"
wine_map_drive "$work/prefix" d "$work/cd"
# Inside a Wine desktop of its own: without a window manager, Wine waits two
# seconds for each top-level window it hides, which a person's desktop never
# does and which would swamp what is measured.
wine_in "$work/prefix" "$WINE" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Bench /f >/dev/null 2>&1
wine_in "$work/prefix" "$WINE" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Bench /d 1024x768 \
  /f >/dev/null 2>&1
trap 'wine_stop "$work/prefix"; display_stop' EXIT
display_start
# Leave at the first dialog, through the ask-quit screen.
printf '[Dialog 6200]\r\nEvent = EXIT\r\n[Dialog 200]\r\nEvent = EXIT\r\n' >"$work/leave.ini"
answers=$(dos_path "$work/leave.ini")

# A running wineserver for the prefix, as a person's session has one.
wine_in "$work/prefix" "$WINESERVER" -p 60 || true  # already running is fine

elapsed_ms() {
  local start end
  start=$(date +%s%N)
  (cd "$work/cd/SETUP" && wine_in "$work/prefix" "$WINE" "$@" >/dev/null 2>&1) || true
  end=$(date +%s%N)
  echo $(( (end - start) / 1000000 ))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

setup_times=() baseline_times=() ratios=()
elapsed_ms 'D:\SETUP\setup.exe' /answers "$answers" >/dev/null  # warm-up
elapsed_ms 'D:\SETUP\startup_baseline.exe' >/dev/null
for _ in $(seq "$runs"); do
  s=$(elapsed_ms 'D:\SETUP\setup.exe' /answers "$answers")
  b=$(elapsed_ms 'D:\SETUP\startup_baseline.exe')
  setup_times+=("$s") baseline_times+=("$b")
  ratios+=("$(awk -v s="$s" -v b="$b" 'BEGIN { printf "%.3f", s / b }')")
done
echo "setup.exe to its first dialog and out: median $(printf '%s\n' "${setup_times[@]}" | median) ms"
echo "baseline window program:               median $(printf '%s\n' "${baseline_times[@]}" | median) ms"
echo "ratio setup / baseline, median of $runs pairs: $(printf '%s\n' "${ratios[@]}" | median)"
