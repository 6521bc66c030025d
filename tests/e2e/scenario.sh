#!/usr/bin/env bash
# One end-to-end scenario: the built setup.exe, run unattended from the laid-out
# medium (drive D:, D:\SETUP\setup.exe) in a fresh clone of the pristine Wine
# prefix on its own Xvfb display, then checked on what it really left behind.
# The scenarios are the functions scenario_NAME below, each with a line
# "# NAME: what it shows" above it; tests/e2e/CMakeLists.txt registers one
# test e2e.NAME for each.
#
# scenario.sh NAME [BUILD_DIR]      (default build/win32)
# shellcheck disable=SC1003  # Windows folders end in a backslash
set -uo pipefail

# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/lib/runner.sh"
here=$E2E_ROOT/tests/e2e
source_root=$E2E_ROOT

NAME=${1:?usage: scenario.sh NAME [BUILD_DIR]}
e2e_start "$NAME" "${2:-}"
MEDIUM=$BUILD/medium/disk
CHECKER=$BUILD/tests/e2e/e2echeck.exe
e2e_work

CD=$WORK/cd
SETUP_DIR=$CD/SETUP
TRANSCRIPT=$WORK/transcript.txt
RELAY=$WORK/driver-calls.log
WINDOWS=$WORK/windows.log
RUN_SECONDS=120

# set_symbol NAME VALUE: changes one symbol of the staged medium's setupNT.ini.
# VALUE is taken as it is: any character, | and \ among them.
set_symbol() {
  local ini=$SETUP_DIR/setupNT.ini
  grep -q "^$1 = " "$ini" || { echo "no symbol $1 in setupNT.ini" >&2; exit 2; }
  SYMBOL=$1 VALUE=$2 awk '
    index($0, ENVIRON["SYMBOL"] " = ") == 1 {
      end = sub(/\r$/, "") ? "\r" : ""
      $0 = ENVIRON["SYMBOL"] " = " ENVIRON["VALUE"] end
    }
    { print }' "$ini" >"$ini.new" && mv "$ini.new" "$ini"
}

# run ANSWERS: one unattended run; the answers are given in the run's code page.
# RUN_TRANSCRIPT=default leaves /transcript out (TRANSCRIPT is then the file the
# run wrote in the user's temporary folder); ANSWERS "" is a run a person answers.
run() {
  local answers=""
  if [ -n "$1" ]; then
    to_ansi <"$1" >"$WORK/answers.ini"
    answers=$WORK/answers.ini
  fi
  local transcript=$TRANSCRIPT
  [ "${RUN_TRANSCRIPT:-}" = default ] && transcript=""
  rm -f "$WINDOWS"
  run_setup "$PREFIX" "$CD" "$answers" "$transcript" "$RELAY" "$RUN_SECONDS" "$LOCALE"
  if [ -z "$transcript" ]; then
    TRANSCRIPT=$(find "$PREFIX/drive_c/users" -name "$DEFAULT_TRANSCRIPT" -path '*/Temp/*' | head -n 1)
  fi
  echo "-- run: exit status $RUN_STATUS; transcript $TRANSCRIPT"
}

# The transcript a run writes without /transcript, in the user's temporary folder.
DEFAULT_TRANSCRIPT=setup-transcript.txt
# The frame covers the 1024x768 screen (Wine shows it as a window and its
# client area, untitled until setup names it); a dialog or a message box
# would be a smaller window of its own. The copy gauge is a child of the frame.
FRAME_WINDOW='(Display Adapter Setup)? 10[0-9]{2}x7[0-9]{2}'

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

# defaults: both components, the proposed folder accepted
# Under Wine the driver path ends early (its device installer lacks pieces), so
# a run that was to install the driver did not: 1603.
scenario_defaults() {
  run "$source_root/medium/answers/demo.ini"
  expect_status 1603
  expect_transcript "dialog 6200 shown"
  expect_transcript "dialog 6200 event CONTINUE"
  expect_no_transcript "dialog 400 shown"
  expect_utility_installed "$PROPOSED"
  expect_driver_ended_at_set_parameters
  expect_medium_unchanged
  expect_installed_program_runs "$PROPOSED"
}

# welcome-driver: utility not offered: the welcome screen, then the driver path only
scenario_welcome-driver() {
  set_symbol APP_INSTALL_UTILITY 0
  run "$here/answers/welcome-driver.ini"
  expect_status 1603
  expect_transcript "dialog 100 shown"
  expect_no_transcript "dialog 6200 shown"
  expect_no_transcript "dialog 6201 shown"
  expect_no_transcript "dialog 400 shown"
  expect_utility_not_installed "$PROPOSED"
  expect_driver_ended_at_set_parameters
}

# utility-only: driver withheld: dialog 6201, the utility alone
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

# quit-custom: leave from the custom screen through the ask-quit screen
scenario_quit-custom() {
  run "$here/answers/quit-custom.ini"
  expect_status 1602
  expect_transcript "dialog 6200 shown" 2
  expect_transcript "dialog 200 shown" 2
  expect_transcript "dialogs removed -1"
  expect_no_transcript "dialog 400 shown"
  expect_utility_not_installed "$PROPOSED"
  expect_driver_not_run
}

# quit-bad-path: leave from the bad-path screen through the ask-quit screen
scenario_quit-bad-path() {
  run "$here/answers/quit-bad-path.ini"
  expect_status 1602
  expect_transcript "dialog 6400 shown"
  expect_transcript "dialog 200 event EXIT"
  expect_transcript "dialogs removed -1"
  expect_no_transcript "dialog 400 shown"
  expect_utility_not_installed "$PROPOSED"
  expect_driver_not_run
}

# refused-folders: the medium's folder, an empty and an invalid one refused, then a good one
scenario_refused-folders() {
  run "$here/answers/refused-folders.ini"
  expect_status 1603
  expect_transcript "dialog 6200 shown" 4
  expect_transcript "dialog 6400 shown" 3
  expect_no_transcript "dialog 400 shown"
  expect_utility_installed 'C:\Display Tools\'
  expect_absent "$PROPOSED"
  expect_absent 'C:\Display<Utility>'
  expect_medium_unchanged
  expect_driver_ended_at_set_parameters
}

# symbol-overflow: a symbol too long for its buffer
scenario_symbol-overflow() {
  # 255 characters: a reported length equal to the buffer's bound does not fit.
  set_symbol APP_TITLE "\"$(printf 'T%.0s' {1..255})\""
  run "$here/answers/symbol-overflow.ini"
  expect_status 1603
  expect_transcript 'message box "Buffer Overflow" "MS-Setup Error" 16'
  expect_transcript "setup failed: The value of APP_TITLE is too long for its field (at most 254 characters)."
  expect_transcript "dialog 400 shown"
  expect_no_transcript "dialog 6200 shown"
  expect_utility_not_installed "$PROPOSED"
  expect_driver_not_run
}

# missing-file: a file listed in "app" missing from the medium
scenario_missing-file() {
  rm "$SETUP_DIR/dispmodes.exe"
  run "$here/answers/missing-file.ini"
  expect_status 1603
  expect_transcript "dialog 6200 shown"
  expect_transcript "dialog 400 shown"
  expect_transcript_start "setup failed: The file D:\SETUP\dispmodes.exe cannot be copied to ${PROPOSED}dispmodes.exe: "
  expect_absent "${PROPOSED}dispmodes.exe"
  expect_no_group "$GROUP"
  expect_absent "$INSTALL_LOG"
  expect_no_run_value "$GROUP"
  expect_driver_not_run
}

# twice: setup run twice: the same end state
scenario_twice() {
  local first second
  run "$source_root/medium/answers/demo.ini"
  expect_status 1603
  first=$(end_state)
  run "$source_root/medium/answers/demo.ini"
  expect_status 1603
  second=$(end_state)
  expect_utility_installed "$PROPOSED"
  if [ -n "$first" ] && [ "$first" = "$second" ]; then
    pass "the second run left the same end state"
  else
    fail "the end state changed:"$'\n'"$(diff <(echo "$first") <(echo "$second"))"
  fi
  expect_driver_ended_at_set_parameters
}

# non-ascii: a folder with spaces and non-ASCII letters (code page 1252)
scenario_non-ascii() {
  run "$here/answers/non-ascii.ini"
  expect_status 1603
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

# japanese: a Japanese code page: the double-byte trailing-backslash rule
scenario_japanese() {
  use_japanese_locale || return
  run "$here/answers/japanese.ini"
  expect_status 1603
  expect_utility_installed 'C:\Program Files\表示 ソ\'
  # A folder kept without a backslash of its own shows in the links, the log
  # and the logon value above, which join folder and file directly; the copy
  # engine joins them itself, and must not run them together either.
  expect_absent 'C:\Program Files\表示 ソdispcpl.exe'
  expect_driver_ended_at_set_parameters
}

# answered-utility: a deployment: no dialog window ever, the default transcript, status 0
# An answered run of a deployment: no dialog window at any time, only the
# frame (and the gauge on it); the transcript in its default place.
scenario_answered-utility() {
  RUN_TRANSCRIPT=default RUN_WATCH=watch_windows run "$here/answers/answered-utility.ini"
  expect_status 0
  expect_windows_only "$FRAME_WINDOW" "the frame"
  expect_transcript "dialog 6200 shown"
  expect_transcript "copy result 0"
  expect_no_transcript "dialog 400 shown"
  expect_utility_installed "$PROPOSED"
  expect_driver_not_run
}

# quiet: /quiet: no window at all
# /quiet: nothing at all on the screen.
scenario_quiet() {
  SETUP_OPTIONS=(/quiet)
  RUN_TRANSCRIPT=default RUN_WATCH=watch_windows run "$here/answers/answered-utility.ini"
  expect_status 0
  expect_windows_only "" "nothing"
  # No dialog is made, but each one asked for still takes its answer.
  expect_transcript "dialog 6200 shown" 1
  expect_transcript "dialog 6200 event CONTINUE" 1
  expect_transcript "copy result 0"
  expect_utility_installed "$PROPOSED"
  expect_driver_not_run
}

# through_driver_completion: the next run goes through the test completion of
# Wine's device installer (tests/e2e/driver_completion: the launcher loads it
# into the unmodified setup.exe), which notes what it did to $NOTES.
NOTES=$WORK/completion.log
through_driver_completion() {
  local bin=$BUILD/bin
  mkdir -p "$PREFIX/drive_c/tests"
  cp "$bin/driver_completion.dll" "$bin/driver_launch.exe" "$PREFIX/drive_c/tests/"
  SETUP_LAUNCH=('C:\tests\driver_launch.exe' 'C:\tests\driver_completion.dll')
  DRIVER_COMPLETION_LOG=$(dos_path "$NOTES")
  export DRIVER_COMPLETION_LOG
}

expect_note() {
  if grep -qxF -- "$1" "$NOTES" 2>/dev/null; then pass "completion: $1"; else
    fail "the completion did not note: $1"; fi
}

# expect_reg_value KEY NAME "TYPE DATA": one value in Wine's registry.
expect_reg_value() {
  local actual
  actual=$(wine_in "$PREFIX" "$WINE" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$2 \{4\}\(REG_[A-Z_]*\) \{4\}\(.*\)$/\1 \2/p")
  if [ "$actual" = "$3" ]; then pass "$1 $2 = $3"; else fail "$1 $2 is '$actual', not '$3'"; fi
}

# answered-driver: a quiet deployment naming the driver, through the device-installer completion: 3010
# A deployment of both components that names the driver (medium/answers/
# deploy.ini), quiet, with the driver path run through by the completion of
# Wine's device installer: the answered choice takes the driver from the
# set's class driver list, the device is installed, nothing is shown or waits,
# and with Restart = no setup ends with 3010.
scenario_answered-driver() {
  SETUP_OPTIONS=(/quiet)
  through_driver_completion
  RUN_WATCH=watch_windows run "$source_root/medium/answers/deploy.ini"
  expect_status 3010
  expect_windows_only "" "nothing"
  expect_utility_installed "$PROPOSED"
  expect_transcript "driver answered: wemdisp.inf / Sample Display Adapter" 1
  expect_transcript "driver installed" 1
  expect_transcript "restart needed: not done, the answer file says Restart = no" 1
  expect_no_transcript "dialog 400 shown"
  expect_note 'class driver list from D:\SETUP\'
  expect_note "set's driver selected Sample Display Adapter"
  expect_note "device took the selected driver Sample Display Adapter"
  expect_note "device installed"
  if grep -q '^restart prompt' "$NOTES"; then fail "a restart prompt was shown"; else
    pass "no restart prompt"; fi
  # The device and its service, as Wine's installation left them.
  local device='HKLM\SYSTEM\CurrentControlSet\Enum\ROOT\LEGACY_WEMDISP\0000'
  local service='HKLM\SYSTEM\CurrentControlSet\Services\wemdisp'
  expect_reg_value "$device" Class "REG_SZ Display"
  expect_reg_value "$device" Service "REG_SZ wemdisp"
  expect_reg_value "$device" DeviceDesc "REG_SZ Sample Display Adapter"
  expect_reg_value "$service" Type "REG_DWORD 0x1"
  expect_reg_value "$service" Start "REG_DWORD 0x1"
  expect_reg_value "$service" Group "REG_SZ Video"
}

# answered-driver-wine: the same under Wine's own device installer: nothing waits, 1603
# The same deployment under Wine's own device installer, which ends the
# driver path at the set's install parameters: the driver is told as not
# installed, nothing waits, and the run ends with 1603.
scenario_answered-driver-wine() {
  SETUP_OPTIONS=(/quiet)
  RUN_WATCH=watch_windows run "$source_root/medium/answers/deploy.ini"
  expect_windows_only "" "nothing"
  expect_utility_installed "$PROPOSED"
  expect_transcript "driver answered: wemdisp.inf / Sample Display Adapter"
  expect_status 1603
  expect_driver_ended_at_set_parameters
}

# quit-welcome: the user leaves on the welcome screen: status 1602
scenario_quit-welcome() {
  set_symbol APP_INSTALL_UTILITY 0
  run "$here/answers/quit-welcome.ini"
  expect_status 1602
  expect_transcript "dialog 100 event EXIT"
  expect_transcript "dialog 200 event EXIT"
  expect_no_transcript "dialog 400 shown"
  expect_utility_not_installed "$PROPOSED"
  expect_driver_not_run
}

# A person on a medium with a file missing: Continue on the custom screen,
# Abort on the copy error; the failure screen then gives the reason and the
# transcript's place (photographed: $WORK/failure-screen.png), and OK ends setup.
PERSON_STEP=0
person_on_missing_file() {
  watch_windows
  case $PERSON_STEP in
    0) press "Display Adapter Setup" Return && PERSON_STEP=1 ;;
    1) press "File Copy Error" a && PERSON_STEP=2 ;;
    2) press "Display Adapter Setup" Return "$WORK/failure-screen.png" && PERSON_STEP=3 ;;
  esac
}

# failure-screen: a person meets a missing file: the failure screen's reason, status 1603
scenario_failure-screen() {
  rm "$SETUP_DIR/dispmodes.exe"
  # As a person runs it: no /transcript, so the screen names the default one.
  RUN_TRANSCRIPT=default RUN_WATCH=person_on_missing_file run ""
  expect_status 1603
  if [ "$PERSON_STEP" = 3 ]; then pass "the failure screen was shown and photographed: $WORK/failure-screen.png"; else
    fail "the run never reached the failure screen (step $PERSON_STEP)"; fi
  expect_transcript "dialog 400 shown"
  expect_transcript_start "setup failed: The file D:\SETUP\dispmodes.exe cannot be copied to ${PROPOSED}dispmodes.exe: "
  expect_absent "${PROPOSED}dispmodes.exe"
  expect_no_group "$GROUP"
  expect_driver_not_run
}

# cut-lead-byte: code page 932: a folder ending in a lone lead byte refused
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
  expect_status 1603  # under Wine the chosen driver is not installed
  expect_transcript "dialog 6200 shown" 2
  expect_transcript "dialog 6400 shown" 1
  expect_no_transcript "dialog 400 shown"
  expect_utility_installed 'C:\Tools\'
  expect_absent 'C:\Tools表'
  expect_driver_ended_at_set_parameters
}

# dbcs-sections: code page 932: sections named by two characters that differ in a second byte's 0x20 are two
scenario_dbcs-sections() {
  use_japanese_locale || return
  # 0x83 0x61 and 0x83 0x41 are two katakana whose second bytes have the
  # codes of a and A: two sections, each with its file, not one named twice.
  printf '\r\n[\x83\x61]\r\nreadme.txt\r\n\r\n[\x83\x41]\r\ndispcpl.exe\r\n' >>"$SETUP_DIR/setupNT.ini"
  run "$source_root/medium/answers/demo.ini"
  expect_status 1603  # under Wine the chosen driver is not installed
  expect_transcript 'inf opened D:\SETUP\setupNT.ini'
  expect_no_transcript "dialog 400 shown"
  expect_transcript "dialog 6200 shown"
  expect_utility_installed "$PROPOSED"
  expect_driver_ended_at_set_parameters
}

# bad-group: a group name the install engine refuses: nothing copied
scenario_bad-group() {
  set_symbol APP_PROGRAM_GROUP '"Display|Utility"'
  run "$source_root/medium/answers/demo.ini"
  expect_status 1603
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

# driver-only-no-group: a driver-only medium with an empty group name: the welcome screen, the driver path
scenario_driver-only-no-group() {
  set_symbol APP_INSTALL_UTILITY 0
  set_symbol APP_PROGRAM_GROUP '""'
  run "$here/answers/welcome-driver.ini"
  expect_status 1603  # under Wine the driver is not installed
  expect_transcript 'inf opened D:\SETUP\setupNT.ini'
  expect_transcript "dialog 100 shown"
  expect_no_transcript "dialog 400 shown"
  expect_utility_not_installed "$PROPOSED"
  expect_driver_ended_at_set_parameters
}

# no-uninstaller: a medium without wemunins.exe installs the utility, ends 0, and makes no entry
scenario_no-uninstaller() {
  set_symbol APP_INSTALL_DRIVER 0
  rm "$SETUP_DIR/wemunins.exe"
  run "$here/answers/utility-only.ini"
  expect_status 0
  expect_no_transcript "dialog 400 shown"
  expect_utility_installed "$PROPOSED"
  expect_transcript "installed-programs entry not made: the medium has no wemunins.exe beside setup.exe"
  expect_absent "${PROPOSED}wemunins.exe"
  expect_absent "${PROPOSED}wemunins.ini"
  local entry='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Display Utility'
  if wine_in "$PREFIX" "$WINE" reg query "$entry" >/dev/null 2>&1; then
    fail "an installed-programs entry $entry was made"
  else
    pass "no installed-programs entry"
  fi
  expect_driver_not_run
}

# large-inf: a setupNT.ini of 64 MiB of short lines read and used
scenario_large-inf() {
  # The medium's own file followed by a section of short lines up to the
  # largest size the reader takes; setup reads it and installs as usual.
  local ini=$SETUP_DIR/setupNT.ini limit=$(( 64 * 1024 * 1024 ))
  printf '\r\n[bulk]\r\n' >>"$ini"
  local have; have=$(stat -c %s "$ini")
  awk -v n=$(( (limit - have) / 8 )) 'BEGIN { for (i = 0; i < n; i++) printf "f%05d\r\n", i % 100000 }' >>"$ini"
  echo "-- setupNT.ini of $(stat -c %s "$ini") bytes"
  run "$source_root/medium/answers/demo.ini"
  expect_status 1603  # under Wine the chosen driver is not installed
  expect_transcript 'inf opened D:\SETUP\setupNT.ini'
  expect_no_transcript "dialog 400 shown"
  expect_utility_installed "$PROPOSED"
  expect_driver_ended_at_set_parameters
}

if ! declare -F "scenario_$NAME" >/dev/null; then
  echo "no scenario $NAME" >&2
  exit 2
fi

e2e_require "$MEDIUM/setup.exe" "$CHECKER"
e2e_prefix "$WORK/prefix"
stage_medium "$MEDIUM" "$CD"
# Headless unless asked (DISPLAY_HEADLESS=0): scenarios run side by side.
e2e_display 1024x768
echo "== e2e.$NAME on $DISPLAY_KIND, prefix $PREFIX"
"scenario_$NAME"
e2e_end "$NAME"
