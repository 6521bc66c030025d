#!/usr/bin/env bash
# Runs toolkit_core_check under Wine, headless, in a prefix of its own, and
# checks its exit status and the transcript it leaves. The Windows build must
# exist: cmake --preset win32 && cmake --build --preset win32.
#   tests/e2e/toolkit_core/run.sh [build-dir]      (default build/win32)
# TK_CORE_SHOTS=DIR keeps the screenshot of the interactive message box.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
bin="${1:-$root/build/win32}/bin"
wine=/usr/lib/wine/wine
export WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d

for f in "$bin/toolkit_core_check.exe" "$bin/MSCOMSTF.dll"; do
  [ -f "$f" ] || { echo "missing $f (build the win32 preset first)"; exit 1; }
done

run=$(mktemp -d /tmp/tk-core-e2e-run.XXXXXX)
# A fresh prefix for every run unless one is given: nothing left by an
# earlier or a parallel run can change what this one sees.
export WINEPREFIX="${TK_CORE_WINEPREFIX:-$run/prefix}"
trap '/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true; rm -rf "$run"' EXIT
cp "$bin/toolkit_core_check.exe" "$bin/MSCOMSTF.dll" "$here/setupNT.ini" "$here/answers.txt" "$run/"

# Each step below runs on a display of its own; the prefix's processes (its
# desktop among them) must have ended first, or a window of the next step
# would go to the display of the last one, which is gone.
settle() { /usr/lib/wine/wineserver -w 2>/dev/null || true; }

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot -i >/dev/null 2>&1
  "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
fi
settle

fail=0
echo "== toolkit_core_check"
if ! (cd "$run" && xvfb-run -a "$wine" toolkit_core_check.exe); then
  echo "toolkit_core_check failed"
  fail=1
fi

# The transcript: what MSCOMSTF did, one line each, CR LF.
dir="Z:$(echo "$run" | tr / '\\')\\"
printf '%s\r\n' \
  "inf failed ${dir}missing.ini: cannot be opened" \
  "inf opened ${dir}setupNT.ini" \
  'message box "Buffer Overflow" "MS-Setup Error" 16' \
  'check done' >"$run/expected.txt"
if ! cmp -s "$run/expected.txt" "$run/transcript.txt"; then
  echo "transcript differs:"
  diff <(od -c "$run/expected.txt") <(od -c "$run/transcript.txt" 2>&1) || true
  fail=1
fi

settle
echo "== toolkit_core_check dbcs (code page 932)"
if ! (cd "$run" && LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 xvfb-run -a "$wine" toolkit_core_check.exe dbcs); then
  echo "toolkit_core_check dbcs failed"
  fail=1
fi

settle
# An interactive run's message box: shown, photographed, closed with OK.
echo "== toolkit_core_check msgbox (interactive)"
cat >"$run/msgbox.sh" <<'SCRIPT'
set -u
cd "$1"
/usr/lib/wine/wine toolkit_core_check.exe msgbox >msgbox-out.txt 2>&1 &
pid=$!
for _ in $(seq 60); do
  id=$(xdotool search --name "MS-Setup Error" 2>/dev/null | head -1)
  [ -n "$id" ] && break
  sleep 0.5
done
[ -n "$id" ] || { echo "no message box appeared"; kill $pid; exit 1; }
sleep 0.5
import -window root msgbox.png
eval "$(xdotool getwindowgeometry --shell "$id")"
# OK is the one button, centred near the bottom of the box.
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 22)) click 1
for _ in $(seq 20); do kill -0 $pid 2>/dev/null || break; sleep 0.5; done
if kill -0 $pid 2>/dev/null; then echo "the box did not close"; kill $pid; exit 1; fi
wait $pid
SCRIPT
if ! xvfb-run -a bash "$run/msgbox.sh" "$run"; then
  echo "interactive message box failed:"; cat "$run/msgbox-out.txt" 2>/dev/null
  fail=1
fi
if [ "$(cat "$run/msgbox.txt" 2>/dev/null)" != $'message box "Buffer Overflow" "MS-Setup Error" 16\r' ]; then
  echo "interactive message box missing from its transcript"; fail=1
fi
if [ -n "${TK_CORE_SHOTS:-}" ] && [ -f "$run/msgbox.png" ]; then
  cp "$run/msgbox.png" "$TK_CORE_SHOTS/"
fi

[ $fail -eq 0 ] && echo "toolkit core under Wine: all checks held"
exit $fail
