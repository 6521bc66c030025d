#!/usr/bin/env bash
# Runs the device installer's table (device_installer_table.exe) in a fresh
# Wine prefix of the build's architecture against Wine's own device
# installer, and compares its records with the ones the host's double is held
# to (tests/host/driver/device_installer_wine.txt), row by row.
#   run.sh BUILD_DIR            compare
#   run.sh BUILD_DIR --record   write Wine's records there instead
# shellcheck disable=SC1003  # Windows folders end in a backslash
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
# shellcheck source-path=SCRIPTDIR/../../..
source "$root/scripts/lib/wine.sh"

build=$(cd "${1:?usage: run.sh BUILD_DIR [--record]}" && pwd)
table=$build/bin/device_installer_table.exe
expected=$root/tests/host/driver/device_installer_wine.txt
[ -f "$table" ] || { echo "device_installer: no $table" >&2; exit 1; }

WINE_ARCH=$(build_arch "$build")
export WINE_ARCH
wine=$(wine_exe)

work=$build/tests/e2e/work/device_installer
prefix=$work/prefix
rm -rf "$work"
mkdir -p "$work"
cleanup() { wine_stop "$prefix"; }
trap cleanup EXIT

start=$SECONDS
# The pristine prefix has no crash dialog: an entry that raises outside the
# table's guard ends the run at once.
pristine=$root/build/wine/pristine
[ "$WINE_ARCH" = win64 ] && pristine+=-win64
wine_pristine "$pristine"
wine_clone "$pristine" "$prefix"
mkdir -p "$prefix/drive_c/table"
cp "$table" "$prefix/drive_c/device_installer_table.exe"
status=0
(cd "$prefix/drive_c" &&
  wine_in "$prefix" timeout 120 "$wine" 'C:\device_installer_table.exe' 'C:\table\' \
    >"$work/records.txt" 2>"$work/stderr.txt") || status=$?
tr -d '\r' <"$work/records.txt" >"$work/wine.txt"
if [ "$status" -ne 0 ]; then
  echo "device_installer: the table ended with status $status" >&2
  cat "$work/stderr.txt" >&2
  exit 1
fi

if [ "${2:-}" = --record ]; then
  cp "$work/wine.txt" "$expected"
  echo "device_installer: $(wc -l <"$expected") records written to $expected"
  exit 0
fi
if ! diff -u "$expected" "$work/wine.txt" >"$work/diff.txt"; then
  echo "device_installer: Wine ($WINE_ARCH) no longer gives the records the double is held to:" >&2
  cat "$work/diff.txt" >&2
  exit 1
fi
echo "device_installer: $(wc -l <"$expected") records as expected under Wine ($WINE_ARCH), $(( SECONDS - start )) s"
