#!/usr/bin/env bash
# Runs driver_probe.exe in a fresh Wine prefix against Wine's own device
# installer. Wine cannot set the install parameters of a device information
# set as a whole, so the installation must end there with result 0: traced,
# not crashed, nothing created.
#   run.sh [BUILD_DIR]      (default build/win32; BUILD_DIR/bin/driver_probe.exe)
set -uo pipefail
# shellcheck source-path=SCRIPTDIR/..
source "$(dirname "$0")/../lib/runner.sh"
e2e_start driver_probe "${1:-}"
probe=$BUILD/bin/driver_probe.exe
e2e_require "$probe"
e2e_work
mkdir -p "$WORK/run"
cp "$probe" "$WORK/run/"
e2e_prefix "$WORK/prefix"

status=0
(cd "$WORK/run" && wine_in "$PREFIX" "$(wine_exe)" driver_probe.exe trace.txt 'C:\') || status=$?
if [ "$status" -eq 0 ]; then pass "driver_probe ended with status 0"; else
  fail "driver_probe ended with status $status (a crash?)"; fi
expected=$'modify devinstall para\nerror:SetupDiGetDeviceInstallParams\nresult 0'
actual=$(tr -d '\r' <"$WORK/run/trace.txt" 2>/dev/null)
if [ "$actual" = "$expected" ]; then
  pass "driver_probe: ended with result 0 at the set's install parameters"
else
  fail "driver_probe: unexpected trace:"$'\n'"$actual"
fi
e2e_end driver_probe
