#!/usr/bin/env bash
# One end-to-end scenario: the built setup.exe, run unattended from the laid-out
# medium (drive D:, D:\SETUP\setup.exe) in a fresh clone of the pristine Wine
# prefix on its own Xvfb display, then checked on what it really left behind.
#
# scenario.sh NAME --medium DIR --checker EXE --wine-dir DIR --work DIR
# shellcheck disable=SC1003  # Windows folders end in a backslash
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)
# shellcheck source-path=SCRIPTDIR/../..
source "$source_root/scripts/lib/wine.sh"
# shellcheck source-path=SCRIPTDIR
source "$here/lib/checks.sh"

NAME=$1
shift
while [ $# -gt 0 ]; do
  case $1 in
    --medium) MEDIUM=$2 ;;
    --checker) CHECKER=$2 ;;
    --wine-dir) WINE_DIR=$2 ;;
    --work) WORK=$2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done

PREFIX=$WORK/prefix
CD=$WORK/cd
SETUP_DIR=$CD/SETUP
TRANSCRIPT=$WORK/transcript.txt
RELAY=$WORK/driver-calls.log
LOCALE=C.UTF-8
CODEPAGE=CP1252
OEM_CODEPAGE=CP437
RUN_SECONDS=120

cleanup() {
  wine_stop "$PREFIX"
  display_stop
}
trap cleanup EXIT

# set_symbol NAME VALUE: changes one symbol of the staged medium's setupNT.ini.
set_symbol() {
  sed -i "s|^$1 = .*|$1 = $2|" "$SETUP_DIR/setupNT.ini"
  grep -q "^$1 = " "$SETUP_DIR/setupNT.ini" || { echo "no symbol $1 in setupNT.ini" >&2; exit 2; }
}

# run ANSWERS: one unattended run; the answers are given in the run's code page.
run() {
  to_ansi <"$1" >"$WORK/answers.ini"
  run_setup "$PREFIX" "$CD" "$WORK/answers.ini" "$TRANSCRIPT" "$RELAY" "$RUN_SECONDS" "$LOCALE"
  echo "-- run: exit status $RUN_STATUS; transcript $TRANSCRIPT"
}

expect_medium_unchanged() {
  if diff -r "$MEDIUM" "$SETUP_DIR" >/dev/null; then pass "the medium is unchanged"; else
    fail "the medium's folder changed: $(diff -rq "$MEDIUM" "$SETUP_DIR" | tr '\n' ';')"; fi
}

# The copied mode lister runs and lists at least one mode.
expect_installed_program_runs() {
  local list=$WORK/modes.txt
  rm -f "$list"
  if wine_in "$PREFIX" timeout 60 "$WINE" "${1}dispmodes.exe" /save "$(dos_path "$list")" \
    >/dev/null 2>&1 && [ -s "$list" ]; then
    pass "the installed dispmodes.exe runs: $(head -n 1 "$list" | tr -d '\r')"
  else
    fail "the installed dispmodes.exe did not list the display modes"
  fi
}

# What a run leaves, for comparing two runs: files with their checksums, the
# links, the log and the Run key.
end_state() {
  (cd "$(c_path "$PREFIX" "$PROPOSED")" && find . -type f -print0 | sort -z | xargs -0 md5sum)
  md5sum "$(c_path "$PREFIX" 'C:\windows\disptray.ini')" \
    "$(c_path "$PREFIX" 'C:\windows\Fonts\dispfont.txt')" "$(c_path "$PREFIX" "$INSTALL_LOG")"
  group_links "$GROUP"
  install_log
  run_values
}

scenario_defaults() {
  run "$source_root/medium/answers/demo.ini"
  expect_status 0
  expect_transcript "dialog 6200 shown"
  expect_transcript "dialog 6200 event CONTINUE"
  expect_no_transcript "dialog 400 shown"
  expect_utility_installed "$PROPOSED"
  expect_driver_ended_at_set_parameters
  expect_medium_unchanged
  expect_installed_program_runs "$PROPOSED"
}

scenario_welcome-driver() {
  set_symbol APP_INSTALL_UTILITY 0
  run "$here/answers/welcome-driver.ini"
  expect_status 0
  expect_transcript "dialog 100 shown"
  expect_no_transcript "dialog 6200 shown"
  expect_no_transcript "dialog 6201 shown"
  expect_no_transcript "dialog 400 shown"
  expect_utility_not_installed "$PROPOSED"
  expect_driver_ended_at_set_parameters
}

scenario_utility-only() {
  set_symbol APP_INSTALL_DRIVER 0
  run "$here/answers/utility-only.ini"
  expect_status 0
  expect_transcript "dialog 6201 shown"
  expect_no_transcript "dialog 6200 shown"
  expect_no_transcript "dialog 400 shown"
  expect_utility_installed "$PROPOSED"
  expect_driver_not_run
}

scenario_quit-custom() {
  run "$here/answers/quit-custom.ini"
  expect_status 0
  expect_transcript "dialog 6200 shown" 2
  expect_transcript "dialog 200 shown" 2
  expect_transcript "dialogs removed -1"
  expect_no_transcript "dialog 400 shown"
  expect_utility_not_installed "$PROPOSED"
  expect_driver_not_run
}

scenario_quit-bad-path() {
  run "$here/answers/quit-bad-path.ini"
  expect_status 0
  expect_transcript "dialog 6400 shown"
  expect_transcript "dialog 200 event EXIT"
  expect_transcript "dialogs removed -1"
  expect_no_transcript "dialog 400 shown"
  expect_utility_not_installed "$PROPOSED"
  expect_driver_not_run
}

scenario_refused-folders() {
  run "$here/answers/refused-folders.ini"
  expect_status 0
  expect_transcript "dialog 6200 shown" 4
  expect_transcript "dialog 6400 shown" 3
  expect_no_transcript "dialog 400 shown"
  expect_utility_installed 'C:\Display Tools\'
  expect_absent "$PROPOSED"
  expect_absent 'C:\Display<Utility>'
  expect_medium_unchanged
  expect_driver_ended_at_set_parameters
}

scenario_symbol-overflow() {
  # 255 characters: a reported length equal to the buffer's bound does not fit.
  set_symbol APP_TITLE "\"$(printf 'T%.0s' {1..255})\""
  run "$here/answers/symbol-overflow.ini"
  expect_status 0
  expect_transcript 'message box "Buffer Overflow" "MS-Setup Error" 16'
  expect_transcript "dialog 400 shown"
  expect_no_transcript "dialog 6200 shown"
  expect_utility_not_installed "$PROPOSED"
  expect_driver_not_run
}

scenario_missing-file() {
  rm "$SETUP_DIR/dispmodes.exe"
  run "$here/answers/missing-file.ini"
  expect_status 0
  expect_transcript "dialog 6200 shown"
  expect_transcript "dialog 400 shown"
  expect_absent "${PROPOSED}dispmodes.exe"
  expect_no_group "$GROUP"
  expect_absent "$INSTALL_LOG"
  expect_no_run_value "$GROUP"
  expect_driver_not_run
}

scenario_twice() {
  local first second
  run "$source_root/medium/answers/demo.ini"
  expect_status 0
  first=$(end_state)
  run "$source_root/medium/answers/demo.ini"
  expect_status 0
  second=$(end_state)
  expect_utility_installed "$PROPOSED"
  if [ -n "$first" ] && [ "$first" = "$second" ]; then
    pass "the second run left the same end state"
  else
    fail "the end state changed:"$'\n'"$(diff <(echo "$first") <(echo "$second"))"
  fi
  expect_driver_ended_at_set_parameters
}

scenario_non-ascii() {
  run "$here/answers/non-ascii.ini"
  expect_status 0
  expect_utility_installed 'C:\Program Files\Écran et Affichage Ü\'
  expect_absent "$PROPOSED"
  expect_driver_ended_at_set_parameters
}

# The run in Japanese, code page 932; fails the scenario when the locale is missing.
use_japanese_locale() {
  if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8'; then
    fail "the locale ja_JP.UTF-8 is not installed (scripts/bootstrap makes it)"
    return 1
  fi
  LOCALE=ja_JP.UTF-8
  CODEPAGE=CP932
  OEM_CODEPAGE=CP932
}

scenario_japanese() {
  use_japanese_locale || return
  run "$here/answers/japanese.ini"
  expect_status 0
  expect_utility_installed 'C:\Program Files\表示 ソ\'
  # A folder kept without a backslash of its own shows in the links, the log
  # and the logon value above, which join folder and file directly; the copy
  # engine joins them itself, and must not run them together either.
  expect_absent 'C:\Program Files\表示 ソdispcpl.exe'
  expect_driver_ended_at_set_parameters
}

scenario_cut-lead-byte() {
  use_japanese_locale || return
  # C:\Tools and the lead byte 0x95 alone: with the backslash setup adds, it
  # would be the folder C:\Tools表. No UTF-8 text spells the lone byte, so
  # the answers are written as bytes.
  printf '%s\r\n' '[Dialog 6200]' 'Symbol.EditTextOut = "C:\Tools'$'\x95''"' 'Event = CONTINUE' \
    'Symbol.EditTextOut = "C:\Tools"' 'List.CheckItemsState = ON, ON' 'Event = CONTINUE' \
    '[Dialog 6400]' 'Event = CONTINUE' >"$WORK/answers.ini"
  run_setup "$PREFIX" "$CD" "$WORK/answers.ini" "$TRANSCRIPT" "$RELAY" "$RUN_SECONDS" "$LOCALE"
  echo "-- run: exit status $RUN_STATUS; transcript $TRANSCRIPT"
  expect_status 0
  expect_transcript "dialog 6200 shown" 2
  expect_transcript "dialog 6400 shown" 1
  expect_no_transcript "dialog 400 shown"
  expect_utility_installed 'C:\Tools\'
  expect_absent 'C:\Tools表'
  expect_driver_ended_at_set_parameters
}

scenario_bad-group() {
  # set_symbol's sed takes | as its delimiter.
  sed -i 's#^APP_PROGRAM_GROUP = .*#APP_PROGRAM_GROUP = "Display|Utility"#' "$SETUP_DIR/setupNT.ini"
  run "$source_root/medium/answers/demo.ini"
  expect_status 0
  local line; line=$(grep -n '^APP_PROGRAM_GROUP = ' "$SETUP_DIR/setupNT.ini" | cut -d: -f1)
  expect_transcript "inf failed D:\\SETUP\\setupNT.ini line $line: program group name \"Display|Utility\" is not a valid folder name"
  expect_transcript "dialog 400 shown"
  expect_no_transcript "dialog 6200 shown"
  if grep -q '^file copied' "$TRANSCRIPT" 2>/dev/null; then fail "files were copied"; else
    pass "no file copied"; fi
  expect_utility_not_installed "$PROPOSED"
  expect_absent 'C:\Program Files\Display|Utility'
  expect_driver_not_run
}

scenario_large-inf() {
  # The medium's own file followed by a section of short lines up to the
  # largest size the reader takes; setup reads it and installs as usual.
  local ini=$SETUP_DIR/setupNT.ini limit=$(( 64 * 1024 * 1024 ))
  printf '\r\n[bulk]\r\n' >>"$ini"
  local have; have=$(stat -c %s "$ini")
  awk -v n=$(( (limit - have) / 8 )) 'BEGIN { for (i = 0; i < n; i++) printf "f%05d\r\n", i % 100000 }' >>"$ini"
  echo "-- setupNT.ini of $(stat -c %s "$ini") bytes"
  run "$source_root/medium/answers/demo.ini"
  expect_status 0
  expect_transcript 'inf opened D:\SETUP\setupNT.ini'
  expect_no_transcript "dialog 400 shown"
  expect_utility_installed "$PROPOSED"
  expect_driver_ended_at_set_parameters
}

if ! declare -F "scenario_$NAME" >/dev/null; then
  echo "no scenario $NAME" >&2
  exit 2
fi

start=$SECONDS
rm -rf "$WORK"
mkdir -p "$WORK"
wine_pristine "$WINE_DIR/pristine" || exit 1
wine_clone "$WINE_DIR/pristine" "$PREFIX"
stage_medium "$MEDIUM" "$CD"
# Headless unless asked (DISPLAY_HEADLESS=0): scenarios run side by side.
DISPLAY_HEADLESS=${DISPLAY_HEADLESS:-1} display_start 1024x768 || exit 1
echo "== e2e.$NAME on $DISPLAY_KIND, prefix $PREFIX"
"scenario_$NAME"
echo "== e2e.$NAME: $FAILURES failed checks, $(( SECONDS - start )) s"
[ "$FAILURES" -eq 0 ]
