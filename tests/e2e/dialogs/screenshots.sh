#!/usr/bin/env bash
# Screenshots of every dialog of mscuistf.dll under Wine, for the README:
# docs/screenshots/<dialog>.png (900 is the help of the custom installation
# screen), shown by the preview in a Wine virtual desktop. Checks each
# dialog's layout on the way.
#
#   tests/e2e/dialogs/screenshots.sh [--dpi 120] [OUTDIR]
#
# Needs the win32 preset built. With --dpi the prefix is switched to that
# resolution for the run and back to 96 afterwards.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"

dpi=96
if [ "${1:-}" = "--dpi" ]; then
  dpi=$2
  shift 2
fi
out=${1:-$E2E_ROOT/docs/screenshots}
mkdir -p "$out"

e2e_display 1024x768
ensure_prefix
set_dpi "$dpi"
[ "$dpi" = 96 ] || trap 'set_dpi 96; dialogs_cleanup' EXIT

shoot() {  # shoot DIALOG [ARGS...]
  show_dialog "$1" "$@"
  check_layout shown
  crop_window shown "$out/$1.png"
  keys Escape
  finish_dialog
}

shoot 100
shoot 200
shoot 400 'sym:STF_FAILURE_REASON=The file D:\SETUP\dispmodes.exe cannot be copied to C:\Program Files\Display Utility\dispmodes.exe: File not found.' \
  'sym:STF_TRANSCRIPT=C:\users\admin\Temp\setup-transcript.txt'
shoot 6200
shoot 6201
shoot 6400 'sym:EditTextOut=D:\SETUP'

# The help dialog, over the custom installation screen.
show_dialog 900 6200
keys alt+h
wait_for "$REPORT" '^help-ready'
check_layout help
crop_window help "$out/900.png"
keys Return
keys Escape
finish_dialog

echo "screenshots at $dpi dpi in $out"
