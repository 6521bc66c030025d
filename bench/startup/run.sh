#!/usr/bin/env bash
# Time from launch to the first window a person sees: setup.exe on the sample
# medium, run as a person runs it (no answers), to its first dialog, against a
# program that only opens one bare window. Both are timed the same way, by
# first_window.exe: CreateProcess, then a look for the process's first visible
# top-level window of the class asked for about every millisecond, then the
# process is ended. Paired runs in one Wine prefix inside a Wine virtual
# desktop, the order swapped from pair to pair; prints each one's median with
# its range and the median of the pairwise ratios with their quartiles and
# range. Run after building the win32 preset.
#
# STARTUP_WHOLE=1 also times, as before, a whole answered run that leaves at
# its first dialog through the ask-quit dialog (from the shell's launch of
# Wine to the process's end; an answered run shows no dialog), against the
# bare window program's whole run. That is not the launch-to-first-dialog figure.
#
# STARTUP_TRACE=FILE also writes Wine's trace of one more launch of setup.exe
# to its first dialog to FILE, with the channels of STARTUP_TRACE_CHANNELS
# (+timestamp,+loaddll,+win unless set): where the time goes, in
# docs/start-up.md.
# Usage: bench/startup/run.sh [PAIRS]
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

work=$root/build/wine/bench-startup
wine_pristine "$root/build/wine/pristine"
wine_clone "$root/build/wine/pristine" "$work/prefix"
stage_medium "$medium" "$work/cd"
cp "$baseline" "$work/cd/SETUP/"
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
baseline_first() { first_ms StartupBaseline 'D:\SETUP\startup_baseline.exe'; }

# summary LABEL VALUES...: median [range] of the values.
summary() {
  local label=$1
  shift
  printf '%s\n' "$@" | sort -g | awk -v label="$label" '
    { v[NR] = $1 }
    END { printf "%s median %.1f [%.1f .. %.1f]\n", label, v[int((NR + 1) / 2)], v[1], v[NR] }'
}
# ratio_summary LABEL RATIOS...: median, quartiles and range of the ratios.
ratio_summary() {
  local label=$1
  shift
  printf '%s\n' "$@" | sort -g | awk -v label="$label" '
    { v[NR] = $1 }
    END {
      q1 = v[int((NR + 3) / 4)]; q3 = v[int((3 * NR + 3) / 4)]
      printf "%s median %.3f, quartiles %.3f .. %.3f, range %.3f .. %.3f (%d pairs)\n",
        label, v[int((NR + 1) / 2)], q1, q3, v[1], v[NR], NR
    }'
}

# paired LABEL SETUP-COMMAND BASELINE-COMMAND: times the pairs, in turn first.
paired() {
  local label=$1 ours=$2 theirs=$3 s b i
  local setup_times=() baseline_times=() ratios=()
  "$ours" >/dev/null && "$theirs" >/dev/null  # warm-up
  for i in $(seq "$runs"); do
    if (( i % 2 )); then s=$("$ours"); b=$("$theirs"); else b=$("$theirs"); s=$("$ours"); fi
    if [ -z "$s" ] || [ -z "$b" ]; then
      echo "bench: a run of $label failed" >&2
      exit 1
    fi
    setup_times+=("$s") baseline_times+=("$b")
    ratios+=("$(awk -v s="$s" -v b="$b" 'BEGIN { printf "%.4f", s / b }')")
  done
  echo "== $label"
  summary "setup.exe ms:           " "${setup_times[@]}"
  summary "bare window program ms: " "${baseline_times[@]}"
  ratio_summary "ratio setup / bare window:" "${ratios[@]}"
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
paired "launch to the first visible window (setup.exe: its first dialog), target ratio <= 1.5" \
  setup_first baseline_first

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
  paired "whole run: answered setup.exe leaving at its first dialog, against the bare window program's whole run" \
    setup_whole baseline_whole
fi
if [ -n "$trace" ]; then
  (cd "$work/cd/SETUP" &&
    WINEDEBUG=${STARTUP_TRACE_CHANNELS:-+timestamp,+loaddll,+win} wine_in "$work/prefix" "$WINE" \
      "$work/first_window.exe" '#32770' 20000 'D:\SETUP\setup.exe' 2>"$trace" >/dev/null) || true
  echo "trace of one launch: $trace"
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
