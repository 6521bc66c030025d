#!/usr/bin/env bash
# Time from launch to the first window a person sees: setup.exe on the sample
# medium, run as a person runs it (no answers), to its first dialog, against
# an NSIS installer with one page (first_page.nsi, built here) to that page,
# and against a program that only opens one bare window, the floor of any
# program's first window. All three are timed the same way, by
# first_window.exe: CreateProcess, then a look for the process's first visible
# top-level window of the class asked for about every millisecond, then the
# process is ended. In rounds in one Wine prefix inside a Wine virtual
# desktop, the order of the three rotating from round to round, after one
# uncounted run of each; prints each one's median with its range and, per
# round, the ratios setup / NSIS, setup / bare window and NSIS / bare window:
# their median and range. Run after building the win32 preset; installs NSIS
# when it is missing (bench/peers/bootstrap).
#
# STARTUP_WHOLE=1 also times a whole answered run that leaves at its first
# dialog through the ask-quit dialog (from the shell's launch of Wine to the
# process's end; an answered run shows no dialog), against the bare window
# program's whole run. That is not the launch-to-first-dialog figure.
#
# STARTUP_TRACE=FILE also writes Wine's trace of one more launch of setup.exe
# to its first dialog to FILE, with the channels of STARTUP_TRACE_CHANNELS
# (+timestamp,+loaddll,+win unless set): where the time goes, in
# docs/start-up.md.
# Usage: bench/startup/run.sh [ROUNDS]     (default 15)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
trace=${STARTUP_TRACE:+$(realpath -m "$STARTUP_TRACE")}  # before the cd: relative to the caller
cd "$root"
# shellcheck source-path=SCRIPTDIR/../..
source scripts/lib/wine.sh

runs=${1:-15}
build=${STARTUP_BUILD:-build/win32}
medium=$build/medium/disk
baseline=$build/bench/startup/startup_baseline.exe
launcher=$build/bench/startup/first_window.exe
for file in "$medium/setup.exe" "$baseline" "$launcher"; do
  [ -f "$file" ] || { echo "bench: $file is missing; build the win32 preset first" >&2; exit 1; }
done

"$root/bench/peers/bootstrap"
work=$root/build/wine/bench-startup
wine_pristine "$root/build/wine/pristine"
wine_clone "$root/build/wine/pristine" "$work/prefix"
stage_medium "$medium" "$work/cd"
cp "$baseline" "$work/cd/SETUP/"
makensis -V1 "-DOUTFILE=$work/cd/first_page.exe" bench/startup/first_page.nsi
cp "$launcher" "$work/"
wine_map_drive "$work/prefix" d "$work/cd"
# Inside a Wine desktop of its own: without a window manager, Wine waits two
# seconds for each top-level window it hides, which a person's desktop never
# does and which would swamp what is measured.
wine_in "$work/prefix" "$WINE" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Bench /f >/dev/null 2>&1
wine_in "$work/prefix" "$WINE" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Bench /d 1024x768 \
  /f >/dev/null 2>&1
trap 'wine_stop "$work/prefix"; display_stop' EXIT
display_start 1024x768

# A running wineserver for the prefix, as a person's session has one.
wine_in "$work/prefix" "$WINESERVER" -p 60 || true  # already running is fine

# first_ms CLASS COMMAND...: launch to the first visible CLASS window, in ms.
first_ms() {
  local class=$1
  shift
  (cd "$work/cd/SETUP" && wine_in "$work/prefix" "$WINE" "$work/first_window.exe" "$class" 20000 "$@" \
    2>/dev/null) | tr -d '\r'
}
setup_first() { first_ms '#32770' 'D:\SETUP\setup.exe'; }
nsis_first() { first_ms '#32770' 'D:\first_page.exe'; }
baseline_first() { first_ms StartupBaseline 'D:\SETUP\startup_baseline.exe'; }

# summary LABEL VALUES...: median [range] of the values.
summary() {
  local label=$1
  shift
  printf '%s\n' "$@" | sort -g | awk -v label="$label" '
    { v[NR] = $1 }
    END {
      median = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "  %-32s median %8.3f [%.3f .. %.3f] (%d rounds)\n", label, median, v[1], v[NR], NR
    }'
}

# rounds TITLE NAME=FUNCTION...: times each function once a round (it prints
# milliseconds), the order rotating from round to round, after one uncounted
# run of each; prints each one's times and, for each two of them, the ratios
# of the earlier named to the later one of the same round.
rounds() {
  local title=$1 i k n r value pair
  shift
  local names=() functions=()
  for pair in "$@"; do names+=("${pair%%=*}") functions+=("${pair#*=}"); done
  n=${#names[@]}
  local -A times=()
  for k in "${!functions[@]}"; do "${functions[$k]}" >/dev/null || true; done  # warm-up
  for r in $(seq "$runs"); do
    for ((i = 0; i < n; i++)); do
      k=$(( (r + i) % n ))
      value=$("${functions[$k]}")
      if [ -z "$value" ]; then
        echo "bench: a run of ${names[$k]} failed" >&2
        exit 1
      fi
      times[$k,$r]=$value
    done
  done
  echo "== $title"
  for ((k = 0; k < n; k++)); do
    local values=()
    for r in $(seq "$runs"); do values+=("${times[$k,$r]}"); done
    summary "${names[$k]} ms" "${values[@]}"
  done
  local a b
  for ((a = 0; a < n; a++)); do
    for ((b = a + 1; b < n; b++)); do
      local ratios=()
      for r in $(seq "$runs"); do
        ratios+=("$(awk -v x="${times[$a,$r]}" -v y="${times[$b,$r]}" 'BEGIN { printf "%.4f", x / y }')")
      done
      summary "ratio ${names[$a]} / ${names[$b]}" "${ratios[@]}"
    done
  done
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
rounds "launch to the first visible window: setup.exe's first dialog, NSIS's first page, a bare window" \
  "setup=setup_first" "NSIS=nsis_first" "bare window=baseline_first"

if [ "${STARTUP_WHOLE:-0}" = 1 ]; then
  # Leave at the first dialog, through the ask-quit screen.
  printf '[Dialog 6200]\r\nEvent = EXIT\r\n[Dialog 200]\r\nEvent = EXIT\r\n' >"$work/leave.ini"
  answers=$(dos_path "$work/leave.ini")
  whole_ms() {
    local start end
    start=$(date +%s%N)
    (cd "$work/cd/SETUP" && wine_in "$work/prefix" "$WINE" "$@" >/dev/null 2>&1) || true
    end=$(date +%s%N)
    echo $(( (end - start) / 1000000 ))
  }
  setup_whole() { whole_ms 'D:\SETUP\setup.exe' /answers "$answers"; }
  baseline_whole() { whole_ms 'D:\SETUP\startup_baseline.exe'; }
  rounds "whole run: answered setup.exe leaving at its first dialog, against the bare window program's whole run" \
    "setup=setup_whole" "bare window=baseline_whole"
fi
if [ -n "$trace" ]; then
  (cd "$work/cd/SETUP" &&
    WINEDEBUG=${STARTUP_TRACE_CHANNELS:-+timestamp,+loaddll,+win} wine_in "$work/prefix" "$WINE" \
      "$work/first_window.exe" '#32770' 20000 'D:\SETUP\setup.exe' 2>"$trace" >/dev/null) || true
  echo "trace of one launch: $trace"
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
