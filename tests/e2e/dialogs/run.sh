#!/usr/bin/env bash
# The dialog library under Wine, driven by keyboard and mouse through xdotool
# on the real dialog windows, against the stand-in toolkit of this folder:
# what each dialog shows, what it leaves in the toolkit's symbols and lists,
# the event it reports for each key and button, its help, and its layout at
# 96 and 120 dpi. Then the whole program the same way (program.sh). Needs the
# win32 preset built.
#
#   tests/e2e/dialogs/run.sh [BUILD]      (default build/win32)
set -euo pipefail
if [ $# -gt 0 ]; then
  BUILD=$(cd "$1" && pwd)
  export BUILD
fi
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib.sh"

e2e_display 1024x768
ensure_prefix

# expect LINE...: every line is in the report. refuse LINE: it is not.
expect() {
  for line; do
    grep -qxF -- "$line" "$REPORT" || { cat "$REPORT" >&2; e2e_die "$NAME: no line '$line'"; }
  done
}
refuse() {
  ! grep -qxF -- "$1" "$REPORT" || { cat "$REPORT" >&2; e2e_die "$NAME: unwanted line '$1'"; }
}
# control_line ID: the control's line of the dialog (not of its help).
control_line() { sed -n '/^shown /,/^ready/p' "$REPORT" | grep "^control $1 "; }
expect_control() {  # expect_control ID FIELD=VALUE...
  local line
  line=$(control_line "$1")
  shift
  for field; do
    [[ " $line " == *" $field "* ]] || e2e_die "$NAME: control has no $field: $line"
  done
}

echo "== exported names"
(cd "$BUILD/bin" && w "$WINE" check_exports.exe) | tr -d '\r' >"$WORK/exports.txt" \
  || e2e_die "exports check failed: $(grep -v '^ok' "$WORK/exports.txt")"
NAME="exports"; REPORT=$WORK/exports.txt
expect "ok export FInfoDlgProc" "ok export FQuitDlgProc" "ok export FInfo0DlgProc" \
  "ok export FCustInstDlgProc" "ok export FHelpDlgProc" "ok bitmap 1 of 320 x 240 "
pass "$NAME"

echo "== events: Enter, Escape, Exit Setup and the close box on each screen"
# dialog, key, event: Escape never accepts; on the welcome and custom
# installation screens it means leaving, elsewhere it dismisses.
while read -r dialog key event; do
  NAME="$dialog $key"
  show_dialog "$dialog-$key" "$dialog"
  if [ "$key" = close ]; then
    read -r x y w _ < <(grep '^shown ' "$REPORT" | cut -d' ' -f2-)
    xdotool mousemove $((x + w - 14)) $((y + 12)) click 1  # the caption's close box
  else
    keys "$key"
  fi
  finish_dialog
  expect "event $event"
  [ "$(grep -c '^call ReportDialogEvent' "$REPORT")" = 1 ] || e2e_die "$NAME: more than one event"
  pass "$NAME"
done <<'EOF'
100 Return CONTINUE
100 Escape EXIT
100 alt+x EXIT
100 close EXIT
200 Return CONTINUE
200 Escape CANCEL
200 alt+x EXIT
200 alt+c CONTINUE
200 close CANCEL
400 Return CONTINUE
400 Escape CANCEL
400 close CANCEL
6400 Return CONTINUE
6400 Escape CANCEL
6400 alt+x EXIT
6400 close CANCEL
6200 Escape EXIT
6200 alt+x EXIT
6200 close EXIT
6201 Escape EXIT
6201 close EXIT
EOF

echo "== custom installation"
NAME="6200 shows the program's folder and ticks, caret at the end"
show_dialog 6200-show 6200
expect "focus 1021 selection 32 32"
expect_control 1021 "text=C:\\Program"
expect_control 1024 checked=1 enabled=1 "text=&Display"
expect_control 1025 checked=1 enabled=1 "text=&Windows"
keys Escape
finish_dialog
refuse "call FSetSymbolValue EditTextOut C:\\Program Files\\Display Utility"
pass "$NAME"

NAME="6200 takes a typed folder and an unticked driver"
show_dialog 6200-type 6200
keys shift+Home
type_text 'D:\Apps\Display'
keys alt+w Return
finish_dialog
expect "event CONTINUE" "symbol EditTextOut=D:\\Apps\\Display" \
  "list CheckItemsState 1=ON" "list CheckItemsState 2=OFF"
pass "$NAME"

NAME="6200 takes an emptied folder and two unticked boxes (the program judges them)"
show_dialog 6200-empty 6200
keys shift+Home BackSpace alt+d space alt+w Return
finish_dialog
# alt+d unticks the utility, space ticks it again, alt+w unticks the driver.
expect "event CONTINUE" "symbol EditTextOut=" "list CheckItemsState 1=ON" \
  "list CheckItemsState 2=OFF"
pass "$NAME"

NAME="6200 shows the lists' states and labels, selects the folder without END"
show_dialog 6200-states 6200 bare 'sym:EditTextIn=E:\Tools' 'sym:EditFocus=ALL' \
  'list:CheckItemsState=OFF' 'list:CheckItemsState=ON' 'list:StatusItemsText=Fonts & Tools' \
  'list:StatusItemsText=Driver'
expect "focus 1021 selection 0 8"
expect_control 1024 checked=0
expect_control 1025 checked=1
# F is the folder's key, so item 1 gets O; its own & shows as itself.
grep -q '^control 1024 .*text=F&onts && Tools$' "$REPORT" || e2e_die "$NAME: mnemonic of item 1"
grep -q '^control 1025 .*text=&Driver$' "$REPORT" || e2e_die "$NAME: mnemonic of item 2"
keys Return
finish_dialog
expect "symbol EditTextOut=E:\\Tools" "list CheckItemsState 1=OFF" "list CheckItemsState 2=ON"
pass "$NAME"

NAME="6200 with empty lists still leaves both items"
show_dialog 6200-bare 6200 bare
keys Return
finish_dialog
expect "list CheckItemsState 1=OFF" "list CheckItemsState 2=OFF" \
  "call FAddListItem CheckItemsState OFF"
pass "$NAME"

NAME="6200 limits the folder to 254 characters"
show_dialog 6200-long 6200
keys shift+Home
xdotool type --delay 4 "C:\\$(printf 'a%.0s' $(seq 257))"
keys Return
finish_dialog
expect "symbol EditTextOut=C:\\$(printf 'a%.0s' $(seq 251))"
pass "$NAME"

NAME="6201 withholds the driver: box unticked and disabled, item 2 OFF"
show_dialog 6201-show 6201
expect_control 1025 checked=0 enabled=0
expect_control 1024 checked=1 enabled=1
keys alt+w Return
finish_dialog
expect "event CONTINUE" "symbol EditTextOut=C:\\Program Files\\Display Utility" \
  "list CheckItemsState 1=ON" "list CheckItemsState 2=OFF"
pass "$NAME"

echo "== what the other screens say"
NAME="100 says the driver will be installed"
show_dialog 100-driver 100
grep -q '^control 1011 .*text=Setup will install the Windows NT display driver' "$REPORT" \
  || e2e_die "$NAME"
keys Escape
finish_dialog
pass "$NAME"

NAME="100 with the driver withheld says there is nothing to install"
show_dialog 100-nothing 100 'sym:APP_INSTALL_DRIVER=0'
grep -q '^control 1011 .*text=This Setup medium offers nothing to install' "$REPORT" || e2e_die "$NAME"
keys Escape
finish_dialog
pass "$NAME"

NAME="6400 names the refused folder"
show_dialog 6400-folder 6400 'sym:EditTextOut=D:\SETUP'
expect_control 1030 'text=D:\SETUP'
keys Return
finish_dialog
pass "$NAME"

NAME="6400 without a folder says none was typed"
show_dialog 6400-empty 6400
expect_control 1030 "text=No"
keys Return
finish_dialog
pass "$NAME"

echo "== help"
# dialog, the start of its help text
while read -r dialog start; do
  NAME="help of $dialog"
  show_dialog "help-$dialog" "$dialog"
  keys alt+h
  wait_for "$REPORT" '^help-ready'
  sed -n '/^help /,/^help-ready/p' "$REPORT" | grep -q "^control 1040 .*text=$start" \
    || e2e_die "$NAME: wrong text"
  keys Return
  keys Escape
  finish_dialog
  expect "help shown 1"
  pass "$NAME"
done <<'EOF'
100 Setup installs the Windows NT display driver
200 You asked to leave Setup
6200 Type the folder for the display control panel utility.*Tick Windows NT Display Drivers
6201 Type the folder.*This Setup does not install the display driver
EOF

echo "== layout at 96 and 120 dpi"
for dpi in 96 120; do
  NAME="layout at $dpi dpi"
  "$(dirname "$0")/screenshots.sh" --dpi "$dpi" "$WORK/shots-$dpi" >/dev/null
  pass "$NAME"
done

e2e_end dialogs

# The whole program, driven the same way, once it is all built.
[ -f "$BUILD/medium/disk/setup.exe" ] ||
  e2e_die "the program's scenarios (program.sh) need setup.exe on the medium: not built yet"
OUT=$WORK/program-shots "$(dirname "$0")/program.sh" "$BUILD"
