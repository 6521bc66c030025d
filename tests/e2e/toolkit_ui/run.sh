#!/usr/bin/env bash
# The toolkit's frame and dialog stack under Wine, headless: tkuidriver calls
# MSSHLSTF and MSUILSTF as setup.exe does with the test dialog library.
#   nobody   no answers, no person: a quit message and a dialog that closes
#            itself must not leave the toolkit waiting
#   answers  an unattended run from answers.ini; its transcript must match
#   person   a person (xdotool) opens the help, closes it and presses OK, at
#            1024x768; at 800x600 the person presses Escape
# Screenshots of the frame with its dialog go to $OUT (default
# build/e2e/toolkit_ui). Uses its own fresh Wine prefix and removes it.
# Usage: tests/e2e/toolkit_ui/run.sh [build/win32/bin]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
wine=/usr/lib/wine/wine
export WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
winpath() { local p="$1"; echo "Z:${p//\//\\}"; }

# Inside one Xvfb screen: run a person scenario, typing the keys and taking
# the screenshots. Arguments: size event help(0/1) keys...
if [ "${1:-}" = "--person-on-screen" ]; then
  shift
  size=$1 event=$2 help=$3
  shift 3
  width=${size%x*} height=${size#*x}
  report="$WORK/person-$size.txt"
  transcript="$WORK/person-$size.log"
  (cd "$BIN" && timeout 120 "$wine" explorer "/desktop=tkui,$size" tkuidriver.exe person \
      "$(winpath "$report")" "$event" "$help" /transcript "$(winpath "$transcript")" \
      >/dev/null 2>&1 || true) &
  driver=$!
  timeout 60 xdotool search --sync --name "Toolkit test dialog" >/dev/null
  sleep 2
  import -window root "$OUT/frame-$size.png"
  # The dialog is centred on the full-screen frame: a click there gives it
  # the keyboard.
  xdotool mousemove $((width / 2)) $((height / 2)) click 1
  sleep 0.5
  if [ "$help" = 1 ]; then
    xdotool key alt+h
    timeout 30 xdotool search --sync --name "Test help" >/dev/null
    sleep 1
    import -window root "$OUT/help-$size.png"
    xdotool key Return
    sleep 1
  fi
  xdotool key "$@"
  wait "$driver"
  exit 0
fi

BIN="$(cd "${1:-$root/build/win32/bin}" && pwd)"
OUT="${OUT:-$root/build/e2e/toolkit_ui}"
mkdir -p "$OUT"
OUT="$(cd "$OUT" && pwd)"
for f in tkuidriver.exe tkuitest.dll MSSHLSTF.dll MSUILSTF.dll MSCOMSTF.dll; do
  [ -f "$BIN/$f" ] || { echo "toolkit_ui: $BIN/$f missing (build the win32 preset)"; exit 1; }
done

WINEPREFIX="$(mktemp -d /tmp/tk-ui-e2e-XXXXXX)"
WORK="$WINEPREFIX/work"
mkdir -p "$WORK"
export WINEPREFIX WORK BIN OUT
# Each scenario has its own X server: the prefix's processes of the last one
# must be gone before the next starts.
end_prefix() { /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true; }
cleanup() {
  end_prefix
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

echo "toolkit_ui: new Wine prefix $WINEPREFIX"
timeout 180 xvfb-run -a "$wine" wineboot -i >/dev/null 2>&1
timeout 60 "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
  >/dev/null 2>&1
end_prefix

failed=0
# The driver's report ends in PASS; a transcript, when expected, matches.
# Both are Windows text files: their CR LF line ends are compared as LF.
check() {
  local name=$1 report=$2 transcript=$3 expected=$4
  if [ "$(tail -n 1 "$report" 2>/dev/null | tr -d '\r')" != PASS ]; then
    echo "FAIL $name:"; grep -v '^ok' "$report" 2>/dev/null || echo "  no report"
    # What the X clients said; a closing X server always leaves a few lines.
    tail -n 20 "$WORK/x.err" 2>/dev/null || true
    failed=1
    return
  fi
  if [ -n "$expected" ] && ! diff -u <(printf '%s\n' "$expected") <(tr -d '\r' <"$transcript"); then
    echo "FAIL $name: transcript differs"
    failed=1
    return
  fi
  echo "ok   $name ($(grep -c '^ok' "$report") checks)"
}

# nobody
(cd "$BIN" && timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" "$wine" tkuidriver.exe nobody \
    "$(winpath "$WORK/nobody.txt")" /transcript "$(winpath "$WORK/nobody.log")" 2>>"$WORK/x.err" \
    || true)
end_prefix
check nobody "$WORK/nobody.txt" "$WORK/nobody.log" "dialog 100 shown
dialog 200 shown
dialogs removed 1"

# answers
(cd "$BIN" && timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" "$wine" tkuidriver.exe answers \
    "$(winpath "$WORK/answers.txt")" /answers "$(winpath "$here/answers.ini")" \
    /transcript "$(winpath "$WORK/answers.log")" 2>>"$WORK/x.err" || true)
end_prefix
check answers "$WORK/answers.txt" "$WORK/answers.log" "dialog 100 shown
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

# A person at a screen of that size; the transcript shows the event.
# Arguments: size event help(0/1) last-key label
person() {
  local size=$1 event=$2 help=$3 key=$4 label=$5
  timeout 180 xvfb-run -a -s "-screen 0 ${size}x24" "$0" --person-on-screen "$size" "$event" \
    "$help" "$key" 2>>"$WORK/x.err" || true
  end_prefix
  check "person $size ($label)" "$WORK/person-$size.txt" "$WORK/person-$size.log" \
    "dialog 100 shown
dialog 100 event $event
dialogs removed 1"
}
person 1024x768 CONTINUE 1 Return "help, OK"
person 800x600 CANCEL 0 Escape "Escape"

echo "toolkit_ui: screenshots in $OUT"
exit $failed
