#!/usr/bin/env bash
# The stack protector and the fortified calls of the Windows images, under
# Wine: a smashed stack and an overflowing memcpy end the probe with
# STATUS_STACK_BUFFER_OVERRUN (0xC0000409, 9 in the shell's status byte), a
# text that fits does not, and the guard is seeded anew on every start.
# For the win32 build in a 32-bit prefix and the win64 build in a 64-bit one.
# Usage: run.sh BUILD-DIR (the win32 build; the win64 one is its sibling)
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/..
source "$(dirname "$0")/../lib/runner.sh"
e2e_start hardening "$1"
builds=$(dirname "$BUILD")

run_probe() {
  local status=0
  PROBE_OUT=$(wine_in "$PREFIX" "$WINE" "$probe" "$@" 2>/dev/null | tr -d '\r') || status=$?
  PROBE_STATUS=$status
}

check_arch() {
  local arch=$1 build=$builds/$1
  probe=$build/tests/e2e/hardening/hardening_probe.exe
  [ -f "$probe" ] || { fail "$arch: $probe is missing: build the $arch preset"; return; }
  e2e_arch "$arch"
  e2e_prefix "$build/tests/e2e/work/hardening/prefix"
  for mode in stack copy; do
    run_probe "$mode" short
    if [ "$PROBE_STATUS" = 0 ] && [ "$PROBE_OUT" = $'short\nreturned' ]; then
      pass "$arch: $mode: a text that fits is copied"
    else
      fail "$arch: $mode: a text that fits: status $PROBE_STATUS, output '$PROBE_OUT'"
    fi
    run_probe "$mode" "a text far longer than eight bytes, over the guard and beyond"
    if [ "$PROBE_STATUS" = 9 ] && [[ "$PROBE_OUT" != *returned* ]]; then
      pass "$arch: $mode: an overflow ends the probe with STATUS_STACK_BUFFER_OVERRUN"
    else
      fail "$arch: $mode: an overflow gave status $PROBE_STATUS, output '$PROBE_OUT'"
    fi
  done
  run_probe guard; first=$PROBE_OUT
  run_probe guard; second=$PROBE_OUT
  if [ -n "$first" ] && [ "$first" != "$second" ] && [ "$first" != 2b992ddfa232 ] &&
    [ "$first" != 2ddfa232 ]; then
    pass "$arch: the guard is seeded on every start ($first, $second)"
  else
    fail "$arch: the guard is not seeded anew: '$first', '$second'"
  fi
  wine_stop "$PREFIX"
}

check_arch win32
check_arch win64
e2e_end hardening
