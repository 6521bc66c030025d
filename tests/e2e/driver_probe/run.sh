#!/usr/bin/env bash
# Runs driver_probe.exe in a fresh Wine prefix against Wine's own device
# installer. Wine cannot set the install parameters of a device information
# set as a whole, so the installation must end there with result 0: traced,
# not crashed, nothing created.
#   run.sh PROBE_EXE | BUILD_DIR   (BUILD_DIR/bin/driver_probe.exe)
set -euo pipefail

probe=${1:?usage: run.sh PROBE_EXE or BUILD_DIR}
[ -d "$probe" ] && probe=$probe/bin/driver_probe.exe
[ -f "$probe" ] || { echo "driver_probe: no $probe" >&2; exit 1; }
wine=${WINE:-/usr/lib/wine/wine}
wineserver=${WINESERVER:-/usr/lib/wine/wineserver}

work=$(mktemp -d /tmp/driver-probe-XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
cleanup() { "$wineserver" -k 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

"$wine" wineboot -i >/dev/null 2>&1
# A crash ends the process with a non-zero status instead of waiting for a person.
"$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1

cp "$probe" "$work/driver_probe.exe"
status=0
(cd "$work" && "$wine" driver_probe.exe trace.txt 'C:\') || status=$?
"$wineserver" -w

if [ "$status" -ne 0 ]; then
  echo "driver_probe: ended with status $status (a crash?)" >&2
  exit 1
fi
expected=$'modify devinstall para\nerror:SetupDiGetDeviceInstallParams\nresult 0'
actual=$(tr -d '\r' <"$work/trace.txt")
if [ "$actual" != "$expected" ]; then
  echo "driver_probe: unexpected trace:" >&2
  echo "$actual" >&2
  exit 1
fi
echo "driver_probe: ended with result 0 at the set's install parameters"
