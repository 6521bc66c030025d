#!/usr/bin/env bash
# Runs toolkit_core_check under Wine, headless, in a fresh prefix, and checks
# its exit status and the transcript it leaves: the checks, the same in code
# page 932, and an interactive run's message box, photographed and closed with
# OK by a person (xdotool). The Windows build must exist: cmake --preset win32
# && cmake --build --preset win32.
#   tests/e2e/toolkit_core/run.sh [BUILD_DIR]      (default build/win32)
# TK_CORE_SHOTS=DIR keeps the screenshot of the interactive message box.
set -uo pipefail
# shellcheck source-path=SCRIPTDIR/..
source "$(dirname "$0")/../lib/runner.sh"
e2e_start toolkit_core "${1:-}"
bin=$BUILD/bin
e2e_require "$bin/toolkit_core_check.exe" "$bin/MSCOMSTF.dll"
e2e_work
run=$WORK/run
mkdir -p "$run"
cp "$bin/toolkit_core_check.exe" "$bin/MSCOMSTF.dll" "$(dirname "$0")/setupNT.ini" \
  "$(dirname "$0")/answers.txt" "$run/"
e2e_prefix "$WORK/prefix"
e2e_display 1024x768

# core_check [MODE] [locale]: runs the check program in its folder; its status.
core_check() {
  (cd "$run" && WINE_LOCALE=${2:-} wine_in "$PREFIX" "$WINE" toolkit_core_check.exe ${1:+"$1"} \
    >"$WORK/${1:-checks}.out" 2>&1)
}

echo "== toolkit_core_check"
if core_check ""; then pass "toolkit_core_check: every check held"; else
  fail "toolkit_core_check: $(cat "$WORK/checks.out")"; fi

# The transcript: what MSCOMSTF did, one line each, CR LF.
dir="$(dos_path "$run")\\"
printf '%s\r\n' \
  "inf failed ${dir}missing.ini: cannot be opened" \
  "inf opened ${dir}setupNT.ini" \
  'message box "Buffer Overflow" "MS-Setup Error" 16' \
  'check done' >"$WORK/expected.txt"
if cmp -s "$WORK/expected.txt" "$run/transcript.txt"; then pass "the transcript, byte for byte"; else
  fail "transcript differs:"$'\n'"$(diff <(od -c "$WORK/expected.txt") <(od -c "$run/transcript.txt" 2>&1))"
fi

echo "== toolkit_core_check dbcs (code page 932)"
if core_check dbcs ja_JP.UTF-8; then pass "toolkit_core_check dbcs: every check held"; else
  fail "toolkit_core_check dbcs: $(cat "$WORK/dbcs.out")"; fi

# An interactive run's message box: shown, photographed, closed with OK.
echo "== toolkit_core_check msgbox (interactive)"
core_check msgbox &
checker=$!
box=""
for (( tries = 0; tries < 120 && ${#box} == 0; tries++ )); do
  box=$(xdotool search --onlyvisible --name "^MS-Setup Error\$" 2>/dev/null | head -n 1)
  [ -n "$box" ] || sleep 0.25
done
if [ -n "$box" ]; then
  pass "the message box is shown"
  sleep 0.5
  import -window root "$WORK/msgbox.png"
  read -r x y width height < <(xdotool getwindowgeometry "$box" |
    sed -n 's/^ *Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p; s/^ *Geometry: \([0-9]*\)x\([0-9]*\)/\1 \2/p' |
    tr '\n' ' ')
  # OK is the one button, centred near the bottom of the box.
  xdotool mousemove $(( x + width / 2 )) $(( y + height - 22 )) click 1
else
  fail "no message box appeared"
fi
for (( tries = 0; tries < 40; tries++ )); do
  kill -0 "$checker" 2>/dev/null || break
  sleep 0.25
done
if kill -0 "$checker" 2>/dev/null; then
  fail "the box did not close"
  wine_stop "$PREFIX"
fi
if wait "$checker"; then pass "the interactive run ended"; else
  fail "the interactive run failed: $(cat "$WORK/msgbox.out")"; fi
if [ "$(cat "$run/msgbox.txt" 2>/dev/null)" = $'message box "Buffer Overflow" "MS-Setup Error" 16\r' ]; then
  pass "the interactive message box is in its transcript"
else
  fail "the interactive message box is missing from its transcript"
fi
if [ -n "${TK_CORE_SHOTS:-}" ] && [ -f "$WORK/msgbox.png" ]; then
  cp "$WORK/msgbox.png" "$TK_CORE_SHOTS/"
fi

e2e_end toolkit_core
