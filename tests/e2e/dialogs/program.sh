#!/usr/bin/env bash
# The whole program with a person at the keyboard: setup.exe from the laid-out
# medium (D:\SETUP), not unattended, in a Wine virtual desktop the size of the
# screen, driven with xdotool on the real frame and dialogs. Each run starts
# from a fresh prefix and is checked on what it left behind:
#   typed     1280x1024: a folder typed into 6200, the driver unticked,
#             Continue: the utility is copied there, the driver path not run
#   exit      800x600: Exit Setup on 6200, Exit Setup again on the ask-quit
#             screen: setup ends, nothing installed
#   refused   1024x768: a relative folder is refused (6400, OK), Escape and
#             Continue Setup come back to 6200, then Exit Setup twice: nothing
#             installed
# Screenshots of the frame go to docs/screenshots/ (OUT overrides).
#
#   tests/e2e/dialogs/program.sh [BUILD]      (default build/win32)
# shellcheck disable=SC1003  # Windows folders end in a backslash
set -euo pipefail
if [ $# -gt 0 ]; then
  BUILD=$(cd "$1" && pwd)
  export BUILD
fi
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"

MEDIUM=$BUILD/medium/disk
CHECKER=$BUILD/tests/e2e/e2echeck.exe
[ -f "$MEDIUM/setup.exe" ] || e2e_die "no setup.exe on the medium $MEDIUM: the program is not all built"
OUT=${OUT:-$E2E_ROOT/docs/screenshots}
mkdir -p "$OUT"
CD=$WORK/cd
SETUP_DIR=$CD/SETUP
TRANSCRIPT=$WORK/transcript.txt
RELAY=$WORK/driver-calls.log
# shellcheck disable=SC2034  # read by checks.sh
RUN_STATUS=""

e2e_display 1280x1024

# start_setup SIZE: a fresh prefix, the medium on D:, and setup.exe started in
# a virtual desktop of SIZE through a batch file that keeps its exit status.
start_setup() {
  wine_stop "$PREFIX"
  ensure_prefix
  stage_medium "$MEDIUM" "$CD"
  wine_map_drive "$PREFIX" d "$CD"
  rm -f "$TRANSCRIPT" "$WORK/status.txt"
  printf '@start /wait D:\\SETUP\\setup.exe /transcript %s\r\n@echo %%errorlevel%%> %s\r\n' \
    "$(dos_path "$TRANSCRIPT")" "$(dos_path "$WORK/status.txt")" >"$WORK/run.bat"
  (cd "$CD/SETUP" && WINEDEBUG=-all,+relay \
    w "$WINE" explorer /desktop=setup,"$1" cmd /c "$(dos_path "$WORK/run.bat")") \
    >/dev/null 2>"$RELAY" &
  SETUP_PID=$!
  xdotool mousemove 5 5  # keys go to the window under the pointer
}

# showing DIALOG N: waits until the dialog has been shown N times.
showing() {
  for _ in $(seq 600); do
    [ "$(transcript_count "dialog $1 shown")" -ge "$2" ] && { sleep 0.5; return 0; }
    kill -0 "$SETUP_PID" 2>/dev/null || break
    sleep 0.1
  done
  cat "$TRANSCRIPT" >&2 2>/dev/null || true
  e2e_die "dialog $1 was not shown $2 times"
}

# setup_ends STATUS: waits for the program's end (at most two minutes) and
# expects its exit status to be STATUS.
setup_ends() {
  for _ in $(seq 1200); do
    kill -0 "$SETUP_PID" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$SETUP_PID" 2>/dev/null; then
    import -window root "$WORK/stuck.png" 2>/dev/null || true
    wine_stop "$PREFIX"
    RUN_STATUS=124
  else
    wait "$SETUP_PID" || true
    RUN_STATUS=$(tr -dc '0-9' <"$WORK/status.txt" 2>/dev/null || true)
  fi
  expect_status "$1"
}

# screenshot NAME SIZE: the whole virtual desktop.
screenshot() {
  import -window root -crop "$2+0+0" +repage "$OUT/$1.png"
}

echo "== typed: a folder typed into 6200, the driver unticked"
start_setup 1280x1024
showing 6200 1
screenshot frame-1280x1024 1280x1024
keys shift+Home
type_text 'C:\Apps\Display Tools'
keys alt+w Return
setup_ends 0
expect_transcript "dialog 6200 event CONTINUE" 1
expect_utility_installed 'C:\Apps\Display Tools\'
expect_absent "$PROPOSED"
expect_driver_not_run

echo "== exit: Exit Setup, then Exit Setup again on the ask-quit screen"
start_setup 800x600
showing 6200 1
screenshot frame-800x600 800x600
keys alt+x
showing 200 1
screenshot frame-800x600-ask-quit 800x600
keys alt+x
setup_ends 1602
expect_transcript "dialog 6200 event EXIT" 1
expect_transcript "dialog 200 event EXIT" 1
expect_utility_not_installed "$PROPOSED"
expect_driver_not_run

echo "== refused: a relative folder, then back, then leave"
start_setup 1024x768
showing 6200 1
keys shift+Home
type_text 'Apps'
keys Return
showing 6400 1
keys Return
showing 6200 2
keys Escape
showing 200 1
keys Return
showing 6200 3
keys alt+x
showing 200 2
keys alt+x
setup_ends 1602
expect_transcript "dialog 6400 event CONTINUE" 1
expect_transcript "dialog 200 event CONTINUE" 1
expect_transcript "dialog 6200 event EXIT" 2
expect_transcript "dialog 200 event EXIT" 1
expect_utility_not_installed "$PROPOSED"
expect_absent 'C:\windows\system32\Apps'
expect_driver_not_run

e2e_end dialogs.program
