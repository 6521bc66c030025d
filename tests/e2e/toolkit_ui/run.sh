#!/usr/bin/env bash
# The toolkit's frame and dialog stack under Wine, headless: tkuidriver calls
# MSSHLSTF and MSUILSTF as setup.exe does with the test dialog library.
#   nobody   no answers, no person: a quit message and a dialog that closes
#            itself must not leave the toolkit waiting
#   answers  an unattended run from answers.ini; its transcript must match
#   person   a person (xdotool) opens the help, closes it and presses OK, at
#            1024x768; at 800x600 the person presses Escape
# Screenshots of the frame with its dialog go to $OUT (default
# BUILD_DIR/tests/e2e/work/toolkit_ui). Uses its own fresh Wine prefix.
# Usage: tests/e2e/toolkit_ui/run.sh [BUILD_DIR]      (default build/win32)
set -uo pipefail
# shellcheck source-path=SCRIPTDIR/..
source "$(dirname "$0")/../lib/runner.sh"
e2e_start toolkit_ui "${1:-}"
BIN=$BUILD/bin
for file in tkuidriver.exe tkuitest.dll MSSHLSTF.dll MSUILSTF.dll MSCOMSTF.dll; do
  e2e_require "$BIN/$file"
done
e2e_work
OUT=${OUT:-$WORK/screenshots}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
e2e_prefix "$WORK/prefix"

# on_screen SIZE: a display of that size for the next run. The prefix's
# processes of the last one must be gone first, or a window of this run would
# go to the display of the last one.
on_screen() {
  wine_stop "$PREFIX"
  e2e_display "$1"
}

# tkui COMMAND...: a Windows command run from the driver's folder in the
# prefix, at most 120 s.
tkui() {
  (cd "$BIN" && wine_in "$PREFIX" timeout 120 "$WINE" "$@" 2>>"$WORK/x.err")
}

# check_report NAME REPORT TRANSCRIPT EXPECTED: the driver's report ends in PASS;
# the transcript matches. Both are Windows text files: their CR LF line ends
# are compared as LF.
check_report() {
  local name=$1 report=$2 transcript=$3 expected=$4
  if [ "$(tail -n 1 "$report" 2>/dev/null | tr -d '\r')" != PASS ]; then
    fail "$name: $(grep -v '^ok' "$report" 2>/dev/null || echo "no report")"
    # What the X clients said.
    tail -n 20 "$WORK/x.err" 2>/dev/null
  elif ! diff -u <(printf '%s\n' "$expected") <(tr -d '\r' <"$transcript"); then
    fail "$name: transcript differs"
  else
    pass "$name ($(grep -c '^ok' "$report") checks)"
  fi
}

on_screen 1024x768
tkui tkuidriver.exe nobody "$(dos_path "$WORK/nobody.txt")" /transcript "$(dos_path "$WORK/nobody.log")"
check_report nobody "$WORK/nobody.txt" "$WORK/nobody.log" "dialog 100 shown
dialog 200 shown
dialogs removed 1"

wine_stop "$PREFIX"
tkui tkuidriver.exe answers "$(dos_path "$WORK/answers.txt")" /answers "$(dos_path "$(dirname "$0")/answers.ini")" \
  /transcript "$(dos_path "$WORK/answers.log")"
check_report answers "$WORK/answers.txt" "$WORK/answers.log" "dialog 100 shown
dialog 100 event CONTINUE
dialog 200 shown
dialog 200 event CANCEL
dialog 200 shown
dialog 200 event EXIT
dialogs removed 1
dialog 100 shown
dialog 100 event CONTINUE
dialogs removed -1
dialogs removed -1
dialog 100 shown
dialog 400 shown
dialog 400 event CONTINUE
dialogs removed 1"

# person SIZE EVENT HELP KEY LABEL: a person at a screen of that size, in a
# Wine desktop of that size, opens the help (HELP 1) and presses KEY; the
# transcript shows the EVENT.
person() {
  local size=$1 event=$2 help=$3 key=$4 label=$5
  local width=${size%x*} height=${size#*x}
  local report=$WORK/person-$size.txt transcript=$WORK/person-$size.log
  on_screen "$size"
  tkui explorer "/desktop=tkui,$size" tkuidriver.exe person "$(dos_path "$report")" "$event" \
    "$help" /transcript "$(dos_path "$transcript")" >/dev/null &
  local driver=$!
  if timeout 60 xdotool search --sync --name "Toolkit test dialog" >/dev/null; then
    sleep 2
    import -window root "$OUT/frame-$size.png"
    # The dialog is centred on the full-screen frame: a click there gives it
    # the keyboard.
    xdotool mousemove $(( width / 2 )) $(( height / 2 )) click 1
    sleep 0.5
    if [ "$help" = 1 ]; then
      xdotool key alt+h
      timeout 30 xdotool search --sync --name "Test help" >/dev/null
      sleep 1
      import -window root "$OUT/help-$size.png"
      xdotool key Return
      sleep 1
    fi
    xdotool key "$key"
  fi
  wait "$driver"
  check_report "person $size ($label)" "$report" "$transcript" "dialog 100 shown
dialog 100 event $event
dialogs removed 1"
}
person 1024x768 CONTINUE 1 Return "help, OK"
person 800x600 CANCEL 0 Escape "Escape"

echo "toolkit_ui: screenshots in $OUT"
e2e_end toolkit_ui
