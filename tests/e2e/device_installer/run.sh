#!/usr/bin/env bash
# Runs the device installer's table (device_installer_table.exe) in a fresh
# Wine prefix of the build's architecture against Wine's own device
# installer, and compares its records with the ones the host's double is held
# to (tests/host/driver/device_installer_wine.txt), row by row. Then the same
# table through the end-to-end suite's completion of Wine's device installer
# (tests/e2e/driver_completion), compared with completed.txt here: where the
# completion supplies a call, its records are the documented ones.
#   run.sh BUILD_DIR            compare
#   run.sh BUILD_DIR --record   write both record files instead
# shellcheck disable=SC1003  # Windows folders end in a backslash
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/..
source "$(dirname "$0")/../lib/runner.sh"
e2e_start device_installer "${1:?usage: run.sh BUILD_DIR [--record]}"
build=$BUILD
table=$build/bin/device_installer_table.exe
expected=$E2E_ROOT/tests/host/driver/device_installer_wine.txt
completed=$E2E_ROOT/tests/e2e/device_installer/completed.txt
e2e_require "$table" "$build/bin/driver_launch.exe" "$build/bin/driver_completion.dll"
wine=$(wine_exe)

e2e_work

# The pristine prefix has no crash dialog: an entry that raises outside the
# table's guard ends the run at once.
e2e_arch "$WINE_ARCH"

# table_records NAME COMMAND...: runs the table in a fresh clone into WORK/NAME.txt.
table_records() {
  local name=$1 status=0
  shift
  e2e_prefix "$WORK/prefix"
  mkdir -p "$PREFIX/drive_c/table"
  cp "$table" "$build/bin/driver_launch.exe" "$build/bin/driver_completion.dll" "$PREFIX/drive_c/"
  (cd "$PREFIX/drive_c" &&
    wine_in "$PREFIX" timeout 120 "$wine" "$@" 'C:\device_installer_table.exe' 'C:\table\' \
      >"$WORK/$name-raw.txt" 2>"$WORK/$name-stderr.txt") || status=$?
  wine_stop "$PREFIX"
  tr -d '\r' <"$WORK/$name-raw.txt" >"$WORK/$name.txt"
  if [ "$status" -ne 0 ]; then
    echo "device_installer: the table ($name) ended with status $status" >&2
    cat "$WORK/$name-stderr.txt" >&2
    exit 1
  fi
}

# compare EXPECTED NAME WHAT: the run's records are the expected ones.
compare() {
  if ! diff -u "$1" "$WORK/$2.txt" >"$WORK/$2-diff.txt"; then
    echo "device_installer: $3 ($WINE_ARCH) no longer gives the expected records ($1):" >&2
    cat "$WORK/$2-diff.txt" >&2
    exit 1
  fi
  echo "device_installer: $(wc -l <"$1") records as expected from $3 ($WINE_ARCH)"
}

table_records wine
table_records completed 'C:\driver_launch.exe' 'C:\driver_completion.dll'
if [ "${2:-}" = --record ]; then
  cp "$WORK/wine.txt" "$expected"
  cp "$WORK/completed.txt" "$completed"
  echo "device_installer: records written to $expected and $completed"
  exit 0
fi
compare "$expected" wine "Wine's device installer"
compare "$completed" completed "Wine's device installer with the completion"
echo "device_installer: $(( SECONDS - E2E_START )) s"
