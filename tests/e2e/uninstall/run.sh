#!/usr/bin/env bash
# The uninstaller under Wine with the real binaries. Each part installs the
# sample utility with setup.exe (unattended) into a fresh clone of the
# pristine prefix, then removes it:
#   quiet        wemunins.exe /quiet: the prefix's files and the registry
#                subtrees setup writes to equal the pristine prefix's again
#   person       a file a person added stays with its folder; a second run
#                (the uninstaller and its record put back) ends cleanly
#   nested       a folder whose parent the copy made too: both go
#   entry        the entry's QuietUninstallString run as the programs list
#                runs it (CreateProcess with the stored line; the folder
#                holds spaces): pristine again
#   interactive  the entry's UninstallString in a Wine desktop, driven with
#                xdotool: the question (screenshot), Remove, the summary
#   cancel       the same, Cancel: status 1602 and nothing removed
#   tampered     the record in the entry edited to name System32, "..", the medium, NUL,
#                C:\windows and C:\users: refused, those stay, status 1603
#   japanese     code page 932, a folder ending in a double-byte character
#                whose second byte is 0x5C: pristine again
#   planted      a record planted in the install folder by a user, naming
#                system files, StartUp, another program's value and entry:
#                never read, nothing of it touched, pristine again
#   links        file links to system files planted in place of installed
#                files and a group link: kept, their targets byte-identical
#   relinks      file links planted in place of installed files and under
#                leftovers' names before a reinstall: their targets
#                byte-identical after it and after one uninstall; pristine
#   killed       the states a kill of the uninstaller leaves (some files
#                gone; the entry gone, the uninstaller alone): run again,
#                pristine
#   twofolders   installed into one folder, then into another: one
#                uninstall leaves the pristine prefix
#   fulldisk     the install folder on a small drive that is full when the
#                uninstaller is copied: 1603 with the reason, no cut file
#   busy         while an attended setup runs, the uninstaller and a second
#                setup end with 1618 and change nothing
#   race         two setups started together, three times: one installs,
#                one ends with 1618; one uninstall leaves the pristine prefix
#   longlogon    the logon value replaced by one of 4096 bytes, the most the
#                uninstaller's buffer takes: kept, read without an overrun
#   restored     a file of the Windows directory there before setup replaced
#                it: kept aside, put back byte for byte by the uninstaller
#   othergroup   installed, then again under another group name: one entry
#                carries both, one uninstall leaves the pristine prefix
#   preexisting  installed into a folder that was there before setup, with a
#                person's file in it: the uninstaller in its protected folder
#                of the Windows directory, the entry's command runs it, and
#                uninstall leaves the pristine prefix with the folder and file
#   carried      the same, then again into a folder the copy makes: the new
#                record carries the protected uninstaller and its folder, and
#                one uninstall leaves the pristine prefix
#   unkilled     the uninstaller killed for real (SIGKILL) three times, at
#                later moments each time (a large file makes the first two
#                certain); each state run again: the last run finishes,
#                status 0, the pristine prefix
#   rewrite      a reinstall killed (SIGKILL) at moments around its rewrite
#                of the record: the entry holds the earlier record or a new
#                whole one, never a cut one; then one uninstall leaves the
#                pristine prefix
#   inuse        a reinstall while a program holds an installed file open:
#                a person answers Ignore on the copy error box (screenshot),
#                the new record keeps that file with its earlier identity,
#                and once the program ended one uninstall leaves the pristine
#                prefix
#   killedsetup  a first installation (into a folder whose parent it makes)
#                killed during its copy: no entry, its run note in setup's
#                key; a second run to the end takes the note over; one
#                uninstall leaves the pristine prefix, the note gone
# run.sh BUILD-DIR [PART...]; screenshots go to BUILD-DIR/tests/e2e/uninstall/work.
# shellcheck disable=SC1003  # Windows folders end in a backslash
# shellcheck disable=SC2034  # CHECKER, CODEPAGE and the like are read by checks.sh
set -uo pipefail
# shellcheck source-path=SCRIPTDIR/..
source "$(dirname "$0")/../lib/runner.sh"
e2e_start uninstall "$1"
here=$E2E_ROOT/tests/e2e/uninstall
shift
PARTS=("$@")
[ ${#PARTS[@]} -gt 0 ] || PARTS=(quiet person nested entry interactive cancel japanese tampered
  planted links killed twofolders fulldisk busy race longlogon restored othergroup preexisting carried
  inuse unkilled rewrite killedsetup relinks)
MEDIUM=$BUILD/medium/disk
CHECKER=$BUILD/tests/e2e/e2echeck.exe
RUNNER=$BUILD/tests/e2e/uninstall/run_uninstall_entry.exe
WORK_ROOT=$BUILD/tests/e2e/uninstall/work
ENTRY_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Display Utility'

# The files of the prefix's C: drive, but the temporary folders (transcripts
# and the uninstaller's moved file live there) and Wine's own caches.
prefix_files() {
  (cd "$PREFIX/drive_c" && find . \( -path './users/*/Temp' -o -path './windows/temp' \) \
    -prune -o -print | sort)
}

# The registry subtrees setup writes to, as reg.exe lists them.
registry_state() {
  local key
  for key in 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' \
    'HKLM\Software\Microsoft\Windows\CurrentVersion\Run' "$USER_RUN_KEY"; do
    echo "== $key"
    wine_query "$OEM_CODEPAGE" reg query "$key" /s
  done
}

snapshot() {
  prefix_files >"$1.files"
  registry_state >"$1.reg"
}

expect_same_as_pristine() {
  snapshot "$WORK/after"
  if diff "$WORK/pristine.files" "$WORK/after.files" >"$WORK/files.diff"; then
    pass "the prefix's file list equals the pristine one ($(wc -l <"$WORK/after.files") entries)"
  else
    fail "the prefix's files differ from the pristine ones:"$'\n'"$(head -40 "$WORK/files.diff")"
  fi
  if diff "$WORK/pristine.reg" "$WORK/after.reg" >"$WORK/reg.diff"; then
    pass "the Uninstall and Run keys equal the pristine ones"
  else
    fail "the registry differs from the pristine one:"$'\n'"$(head -40 "$WORK/reg.diff")"
  fi
}

# install_utility NAME [ANSWERS DEST]: a fresh prefix with the utility
# installed (the proposed folder, or DEST); its pristine state kept first.
install_utility() {
  fresh_prefix "$@"
  run_setup "$PREFIX" "$WORK/cd" "$WORK/answers.ini" "$TRANSCRIPT" "$RELAY" 120 "$LOCALE"
  # Every answer file here ticks both components: under Wine the chosen driver
  # is not installed, so setup ends with 1603 after installing the utility.
  expect_status 1603
  expect_utility_installed "$DEST"
}

# The install record as the entry holds it (a binary value), as text.
record_text() {
  wine_query "$OEM_CODEPAGE" reg query "$ENTRY_KEY" /v WemuninsRecord |
    sed -n 's/^    WemuninsRecord    REG_BINARY    \(.*\)$/\1/p' | xxd -r -p | tr -d '\r'
}

# expect_record_line LINE WHAT: the record holds LINE, a line of its own.
expect_record_line() {
  if record_text | grep -qxF -- "$1"; then pass "the record $2"; else
    fail "the record has no line '$1': $(record_text | tr '\n' ';')"; fi
}

# set_record_text FILE: the record replaced by FILE's text, as an
# administrator can.
set_record_text() {
  local hex
  hex=$(sed 's/$/\r/' "$1" | xxd -p | tr -d '\n')
  wine_in "$PREFIX" "$WINE" reg add "$ENTRY_KEY" /v WemuninsRecord /t REG_BINARY /d "$hex" /f \
    >/dev/null 2>&1
}

# fresh_prefix NAME [ANSWERS DEST]: a fresh prefix, the medium as drive D:
# and the answers, its pristine state kept first.
fresh_prefix() {
  local answers=${2:-$E2E_ROOT/medium/answers/demo.ini}
  DEST=${3:-$PROPOSED}
  UNINSTALLER="${DEST}wemunins.exe"
  WORK=$WORK_ROOT/$1
  TRANSCRIPT=$WORK/setup-transcript.txt
  RELAY=$WORK/relay.log
  SETUP_DIR=$WORK/cd/SETUP
  rm -rf "$WORK"
  mkdir -p "$WORK"
  e2e_prefix "$WORK/prefix"
  stage_medium "$MEDIUM" "$WORK/cd"
  wine_map_drive "$PREFIX" d "$WORK/cd"
  snapshot "$WORK/pristine"
  to_ansi <"$answers" >"$WORK/answers.ini"
}

# answered_setup TRANSCRIPT: setup.exe from D: with the answers, in the
# foreground; its status (the low byte, as Wine hands it on) on stdout.
answered_setup() {
  local status=0
  (cd "$SETUP_DIR" && WINEDEBUG=-all wine_in "$PREFIX" timeout 120 "$WINE" 'D:\SETUP\setup.exe' \
    /answers "$(dos_path "$WORK/answers.ini")" /transcript "$(dos_path "$1")" >/dev/null 2>&1) ||
    status=$?
  echo "$status"
}

entry_value() {
  wine_query "$OEM_CODEPAGE" reg query "$ENTRY_KEY" /v "$1" |
    sed -n "s/^    $1    REG_[A-Z_]*    \\(.*\\)\$/\\1/p"
}

expect_entry() {
  local name expected actual
  while [ $# -gt 0 ]; do
    name=$1 expected=$2
    shift 2
    actual=$(entry_value "$name")
    if [ "$actual" = "$expected" ]; then pass "entry $name = $actual"; else
      fail "entry $name = '$actual', expected '$expected'"; fi
  done
}

# run_uninstaller ARGS...: wemunins.exe from the install folder, its
# transcript in the work folder. UN_STATUS: the status as Wine hands it on
# (the low byte); the transcript holds the whole one.
run_uninstaller() {
  UN_TRANSCRIPT=$WORK/uninstall-transcript.txt
  rm -f "$UN_TRANSCRIPT"
  UN_STATUS=0
  (cd "$WORK" && WINE_LOCALE=$LOCALE wine_in "$PREFIX" timeout 120 "$WINE" "$UNINSTALLER" "$@" \
    /transcript "$(dos_path "$UN_TRANSCRIPT")" >/dev/null 2>&1) || UN_STATUS=$?
  wine_in "$PREFIX" timeout 30 "$WINESERVER" -w 2>/dev/null || true
}

# run_entry_command: the entry's quiet command, as the programs list runs it.
run_entry_command() {
  local out=$WORK/runner.txt
  (cd "$WORK" && wine_in "$PREFIX" timeout 120 "$WINE" "$(dos_path "$RUNNER")" "Display Utility" \
    QuietUninstallString >"$out" 2>&1) || true
  wine_in "$PREFIX" timeout 30 "$WINESERVER" -w 2>/dev/null || true
  if grep -qF "exit status: 0" "$out"; then pass "the entry's quiet command ran it and ended with 0"; else
    fail "the entry's quiet command: $(tr -d '\r' <"$out" | tr '\n' ';')"; fi
}

# expect_uninstall_result STATUS [TRANSCRIPT]
expect_uninstall_result() {
  local file=${2:-$UN_TRANSCRIPT}
  if [ -f "$file" ] && tr -d '\r' <"$file" | grep -qxF "uninstall result $1"; then
    pass "the uninstaller reported result $1"
  else
    fail "no 'uninstall result $1' in $file: $(tr -d '\r' <"$file" 2>/dev/null | tail -n 3 | tr '\n' ';')"
  fi
}

expect_un_line() {
  local file=${2:-$UN_TRANSCRIPT}
  if tr -d '\r' <"$file" | grep -qxF -- "$1"; then pass "transcript: $1"; else
    fail "no transcript line '$1' in $file"; fi
}

# expect_no_un_lines PATTERN WHAT [TRANSCRIPT]: no line of the uninstaller's
# transcript matches the basic regular expression PATTERN (WHAT says it).
expect_no_un_lines() {
  local found
  found=$(tr -d '\r' <"${3:-$UN_TRANSCRIPT}" | grep -- "$1")
  if [ -n "$found" ]; then fail "$2: $(printf '%s' "$found" | tr '\n' ';')"; else pass "none $2"; fi
}

# The uninstaller's moved file goes at the next start: Wine carries out the
# deletes the system was asked for when a prefix starts again (wineboot -r).
expect_moved_file_goes_at_restart() {
  local moved
  moved=$(find "$PREFIX"/drive_c/users/*/Temp -name 'wemunins-*.tmp' 2>/dev/null)
  if [ -z "$moved" ]; then
    pass "no moved uninstaller left in the temporary folder"
    return
  fi
  pass "the running uninstaller was moved to ${moved#"$PREFIX/drive_c/"}"
  wine_in "$PREFIX" timeout 60 "$WINE" wineboot -r >/dev/null 2>&1
  wine_in "$PREFIX" timeout 30 "$WINESERVER" -w 2>/dev/null || true
  if [ -e "$moved" ]; then
    fail "the moved uninstaller is still there after a restart"
  else
    pass "the moved uninstaller was deleted at the next start"
  fi
}

part_quiet() {
  install_utility quiet
  expect_entry DisplayName 'Display Utility' DisplayVersion 1.0 \
    Publisher 'Display Adapter Software' InstallLocation "$PROPOSED" \
    DisplayIcon "${PROPOSED}dispcpl.exe" NoModify 0x1 NoRepair 0x1 \
    UninstallString "\"$UNINSTALLER\"" QuietUninstallString "\"$UNINSTALLER\" /quiet"
  local size
  size=$(entry_value EstimatedSize)
  if [ -n "$size" ] && [ $((size)) -gt 0 ]; then pass "entry EstimatedSize = $((size)) KB"; else
    fail "entry EstimatedSize = '$size'"; fi
  if record_text | grep -q '^6=C:\\windows\\Fonts\\dispfont\.txt|[0-9]* [0-9a-f-]* [0-9a-f]\{64\}$'; then
    pass "the record in the entry lists the copied files with their identities"
  else
    fail "the record does not list the fonts file: $(record_text | head -n 12 | tr '\n' ';')"
  fi
  expect_absent "${DEST}wemunins.ini"
  run_uninstaller /quiet
  if [ "$UN_STATUS" = 0 ]; then pass "wemunins.exe /quiet ended with status 0"; else
    fail "wemunins.exe /quiet ended with status $UN_STATUS"; fi
  expect_uninstall_result 0
  expect_un_line "driver kept: the display driver stays installed; remove it in Device Manager"
  expect_moved_file_goes_at_restart
  expect_same_as_pristine
}

# Code page 932, and a folder whose last character's second byte has the
# backslash's code (ソ 0x83 0x5C): the safety rule must still find the
# recorded files inside it.
part_japanese() {
  if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8'; then
    fail "the locale ja_JP.UTF-8 is not installed (scripts/bootstrap makes it)"
    return
  fi
  LOCALE=ja_JP.UTF-8 CODEPAGE=CP932 OEM_CODEPAGE=CP932
  install_utility japanese "$here/../answers/japanese.ini" 'C:\Program Files\表示 ソ\'
  run_uninstaller /quiet
  expect_uninstall_result 0
  if tr -d '\r' <"$UN_TRANSCRIPT" | grep -q ' refused \| failed '; then
    fail "refused or failed: $(from_ansi <"$UN_TRANSCRIPT" | grep ' refused \| failed ')"
  else
    pass "nothing refused or failed in code page 932"
  fi
  expect_moved_file_goes_at_restart
  expect_same_as_pristine
  LOCALE=C.UTF-8 CODEPAGE=CP1252 OEM_CODEPAGE=CP437
}

# A record edited to name what setup never made: those lines are refused
# with a transcript line, the system's files stay, the rest goes, and the run
# ends with 1603 (Wine hands on its low byte, 67).
part_tampered() {
  install_utility tampered
  local record=$WORK/record.txt
  record_text >"$record"
  {
    printf '90=C:\\windows\\system32\\kernel32.dll\r\n'
    printf '91=%s..\\..\\windows\\win.ini\r\n' "$DEST"
    printf '92=D:\\SETUP\\setup.exe\r\n'
    printf '93=C:\\windows\\NUL\r\n'
  } >"$WORK/extra.txt"
  sed -i "/^\[files\]/r $WORK/extra.txt" "$record"
  printf '8=C:\\windows\r\n9=C:\\users\r\n' >"$WORK/folders.txt"
  sed -i "/^\[folders\]/r $WORK/folders.txt" "$record"
  set_record_text "$record"
  run_uninstaller /quiet
  if [ "$UN_STATUS" = 67 ]; then pass "the run ended with status 1603 (67 through Wine)"; else
    fail "the run ended with status $UN_STATUS"; fi
  expect_uninstall_result 1603
  expect_un_line 'file refused C:\windows\system32\kernel32.dll: in a system folder'
  expect_un_line "file refused ${DEST}..\..\windows\win.ini: holds . or .."
  expect_un_line 'file refused D:\SETUP\setup.exe: outside the folders setup wrote to'
  expect_un_line 'file refused C:\windows\NUL: names a device'
  expect_un_line 'folder refused C:\windows: in a system folder'
  expect_un_line 'folder refused C:\users: outside the folders setup wrote to'
  expect_absent "$DEST"
  local file
  for file in 'C:\windows\system32\kernel32.dll' 'C:\windows\win.ini'; do
    if [ -f "$(c_path "$PREFIX" "$file")" ]; then pass "still there: $file"; else
      fail "removed: $file"; fi
  done
  if [ -f "$SETUP_DIR/setup.exe" ]; then pass "the medium's setup.exe is still there"; else
    fail "the medium's setup.exe was removed"; fi
  expect_absent "${DEST}dispcpl.exe"
  expect_no_group "$GROUP"
}

# Installed into C:\Display Tools\Nested Utility\, both folders new: both go.
part_nested() {
  install_utility nested "$here/nested.ini" 'C:\Display Tools\Nested Utility\'
  run_uninstaller /quiet
  expect_uninstall_result 0
  expect_un_line 'folder removed C:\Display Tools'
  expect_moved_file_goes_at_restart
  expect_same_as_pristine
}

part_person() {
  install_utility person
  local notes="${DEST}my notes.txt"
  echo "a person's notes" >"$(c_path "$PREFIX" "$notes")"
  cp "$(c_path "$PREFIX" "$UNINSTALLER")" "$WORK/"
  record_text >"$WORK/record.txt"
  run_uninstaller /quiet
  expect_uninstall_result 0
  if [ -f "$(c_path "$PREFIX" "$notes")" ]; then pass "the person's file stays: $notes"; else
    fail "the person's file was removed"; fi
  expect_un_line "kept ${notes}: not installed by setup"
  expect_un_line "folder kept ${PROPOSED}: it holds what setup did not install"
  local file
  for file in "${APP_FILES[@]}" wemunins.exe; do expect_absent "$PROPOSED$file"; done
  expect_no_group "$GROUP"
  expect_no_run_value "$GROUP"
  expect_absent "$INSTALL_LOG"

  # Again, with the uninstaller and its record put back: all is gone already
  # but the entry that holds the record.
  cp "$WORK/wemunins.exe" "$(c_path "$PREFIX" "$PROPOSED")"
  set_record_text "$WORK/record.txt"
  run_uninstaller /quiet
  if [ "$UN_STATUS" = 0 ]; then pass "the second run ended with status 0"; else
    fail "the second run ended with status $UN_STATUS"; fi
  expect_uninstall_result 0
  expect_un_line "file gone ${PROPOSED}dispcpl.exe"
  expect_un_line "entry removed Display Utility"
  expect_un_line "logon gone Display Utility"
  expect_no_un_lines ' failed \| refused ' "failed or refused in the second run"
  expect_absent "$UNINSTALLER"
  if [ -f "$(c_path "$PREFIX" "$notes")" ]; then pass "the person's file still stays"; else
    fail "the second run removed the person's file"; fi
}

part_entry() {
  install_utility entry
  local out=$WORK/runner.txt status=0
  (cd "$WORK" && wine_in "$PREFIX" timeout 120 "$WINE" "$(dos_path "$RUNNER")" "Display Utility" \
    QuietUninstallString >"$out" 2>&1) || status=$?
  wine_in "$PREFIX" timeout 30 "$WINESERVER" -w 2>/dev/null || true
  tr -d '\r' <"$out"
  if grep -qF "exit status: 0" "$out"; then
    pass "the stored quiet command ran from a folder with spaces and ended with 0"
  else
    fail "the stored quiet command: status $status, $(tr -d '\r' <"$out" | tr '\n' ';')"
  fi
  expect_same_as_pristine
}

# An attended run of the stored UninstallString in a Wine desktop; the
# transcript is the default one in the user's temporary folder.
attended_run() {
  install_utility "$1"
  rm -f "$PREFIX"/drive_c/users/*/Temp/wemunins-transcript.txt
  (cd "$WORK" && wine_in "$PREFIX" timeout 150 "$WINE" explorer /desktop=uninstall,800x600 \
    "$(dos_path "$RUNNER")" "Display Utility" UninstallString >/dev/null 2>&1) &
  DESKTOP_PID=$!
  if ! timeout 60 xdotool search --sync --name '^Remove Display Utility$' >/dev/null 2>&1; then
    fail "the uninstaller's question did not appear"
    return 1
  fi
  sleep 2
  import -window root "$WORK/$1-question.png"
  pass "the question is shown: $WORK/$1-question.png"
  # The dialog is centred on the desktop: a click there gives it the keys.
  xdotool mousemove 400 260 click 1
  sleep 0.5
}

attended_end() {
  wait "$DESKTOP_PID" 2>/dev/null || true
  wine_in "$PREFIX" timeout 30 "$WINESERVER" -w 2>/dev/null || true
  UN_TRANSCRIPT=$(find "$PREFIX"/drive_c/users/*/Temp -name wemunins-transcript.txt 2>/dev/null |
    head -n 1)
  if [ -n "$UN_TRANSCRIPT" ]; then pass "the default transcript: ${UN_TRANSCRIPT#"$PREFIX/"}"; else
    fail "no transcript in the user's temporary folder"; UN_TRANSCRIPT=/dev/null; fi
}

part_interactive() {
  attended_run interactive || return
  xdotool key Return
  sleep 3
  import -window root "$WORK/interactive-summary.png"
  pass "the summary: $WORK/interactive-summary.png"
  xdotool key Return
  attended_end
  expect_uninstall_result 0
  expect_same_as_pristine
}

part_cancel() {
  attended_run cancel || return
  xdotool key Escape
  attended_end
  expect_uninstall_result 1602
  expect_un_line "uninstall cancelled"
  expect_utility_installed "$PROPOSED"
  expect_entry UninstallString "\"$UNINSTALLER\""
}

# keep_system_sums NAME...: the checksums of these files of the Windows
# directory, for expect_system_sums_kept.
keep_system_sums() {
  (cd "$PREFIX/drive_c/windows" && sha256sum "$@") >"$WORK/system.sha"
}

expect_system_sums_kept() {
  local names
  names=$(awk '{printf "%s ", $2}' "$WORK/system.sha")
  if (cd "$PREFIX/drive_c/windows" && sha256sum -c --quiet "$WORK/system.sha"); then
    pass "byte-identical still: $names"
  else
    fail "changed or gone: one of $names"
  fi
}

# A record a user could write: a wemunins.ini planted in the install folder,
# naming system files, the StartUp group, another program's logon value and
# entry. The uninstaller never reads it: only what setup installed goes, the
# planted file stays (named), and the rest of the system is untouched.
part_planted() {
  install_utility planted
  local other_entry='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Other Program'
  local run_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
  wine_in "$PREFIX" "$WINE" reg add "$other_entry" /v DisplayName /d Other /f >/dev/null 2>&1
  wine_in "$PREFIX" "$WINE" reg add "$run_key" /v Other /d 'C:\other.exe' /f >/dev/null 2>&1
  local planted
  planted=$(c_path "$PREFIX" "${DEST}wemunins.ini")
  {
    printf '[place]\r\nuninstaller=%swemunins.exe\r\n' "$DEST"
    printf '[files]\r\n1=C:\\windows\\win.ini\r\n2=C:\\windows\\regedit.exe\r\n'
    printf '[group]\r\nname=StartUp\r\n[logon]\r\nname=Other\r\ncommand=C:\\other.exe\r\n'
    printf '[entry]\r\nkey=Other Program\r\n'
  } >"$planted"
  local file
  keep_system_sums win.ini regedit.exe
  run_uninstaller /quiet
  expect_uninstall_result 0
  expect_system_sums_kept
  expect_un_line "kept ${DEST}wemunins.ini: not installed by setup"
  if wine_query "$OEM_CODEPAGE" reg query "$run_key" /v Other | grep -qF 'C:\other.exe'; then
    pass "another program's logon value stays"
  else
    fail "another program's logon value was removed"
  fi
  if wine_query "$OEM_CODEPAGE" reg query "$other_entry" /v DisplayName | grep -qF Other; then
    pass "another program's entry stays"
  else
    fail "another program's entry was removed"
  fi
  for file in "${APP_FILES[@]}" wemunins.exe; do expect_absent "$DEST$file"; done
  # Without what the test planted, the prefix is the pristine one.
  wine_in "$PREFIX" "$WINE" reg delete "$other_entry" /f >/dev/null 2>&1
  wine_in "$PREFIX" "$WINE" reg delete "$run_key" /v Other /f >/dev/null 2>&1
  rm -f "$planted"
  rmdir "$(c_path "$PREFIX" "$DEST")"
  expect_moved_file_goes_at_restart
  expect_same_as_pristine
}

# Links planted by a user before the uninstall, in place of what setup
# installed: file links to system files in the install folder, in the
# Windows directory and in the group. The uninstaller keeps each (named) and
# never deletes or changes what they point at.
part_links() {
  install_utility links
  local drive=$PREFIX/drive_c dest group
  dest=$(c_path "$PREFIX" "$DEST")
  group="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/$GROUP"
  keep_system_sums win.ini regedit.exe system.ini
  ln -sf "$drive/windows/win.ini" "$dest/dispcpl.exe"
  ln -sf "$drive/windows/regedit.exe" "$group/Read Me.lnk"
  ln -sf "$drive/windows/system.ini" "$drive/windows/disptray.ini"
  # A link to a file of the very bytes setup installed, elsewhere on the
  # volume: what was opened is not the file of the install folder.
  local twin=$drive/users/Public/dispmodes.exe
  mv "$dest/dispmodes.exe" "$twin"
  cp "$twin" "$WORK/dispmodes.exe"
  ln -s "$twin" "$dest/dispmodes.exe"
  run_uninstaller /quiet
  expect_uninstall_result 0
  expect_system_sums_kept
  if cmp -s "$twin" "$WORK/dispmodes.exe"; then
    pass "a link to a file of setup's bytes: that file stays byte-identical"
  else
    fail "the file a link of the install folder points at, of setup's bytes, went"
  fi
  local line
  for line in "${DEST}dispcpl.exe" "${DEST}dispmodes.exe" 'C:\windows\disptray.ini'; do
    if tr -d '\r' <"$UN_TRANSCRIPT" | grep -qE "^file kept $(printf '%s' "$line" | sed 's/[\\.]/\\&/g'): "; then
      pass "kept and named: $line"
    else
      fail "not kept: $line"
    fi
  done
  if tr -d '\r' <"$UN_TRANSCRIPT" | grep -q '^link kept .*Read Me\.lnk: '; then
    pass "the planted group link is kept and named"
  else
    fail "the planted group link was not kept"
  fi
  # Without the planted links, the prefix is the pristine one.
  rm -f "$dest/dispcpl.exe" "$dest/dispmodes.exe" "$twin" "$group/Read Me.lnk" \
    "$drive/windows/disptray.ini"
  rmdir "$dest" "$group"
  expect_moved_file_goes_at_restart
  expect_same_as_pristine
}

# Links planted before a reinstall: in place of installed files (one of the
# Windows directory) and under the names of a killed run's leftovers (a
# temporary file and one in a staging folder). The reinstall puts its files
# in place of the links themselves and leaves the leftover-named links alone,
# never writing or deleting through one: the targets stay byte for byte, and
# so they do after one uninstall. Without the planted links left, the prefix
# is the pristine one.
part_relinks() {
  install_utility relinks
  local drive=$PREFIX/drive_c dest
  dest=$(c_path "$PREFIX" "$DEST")
  keep_system_sums win.ini regedit.exe system.ini
  ln -sf "$drive/windows/win.ini" "$dest/dispcpl.exe"
  ln -sf "$drive/windows/system.ini" "$drive/windows/disptray.ini"
  ln -s "$drive/windows/regedit.exe" "$dest/~dispmodes.exe.tmp77"
  mkdir -p "$dest/~setup99.tmp"
  ln -s "$drive/windows/regedit.exe" "$dest/~setup99.tmp/dispmodes.exe"
  run_setup "$PREFIX" "$WORK/cd" "$WORK/answers.ini" "$TRANSCRIPT" "$RELAY" 120 "$LOCALE"
  expect_status 1603
  expect_utility_installed "$DEST"
  expect_system_sums_kept
  if [ -L "$dest/dispcpl.exe" ] || [ -L "$drive/windows/disptray.ini" ]; then
    fail "a link planted in place of an installed file is still there"
  else
    pass "the reinstall put its files in place of the links planted over them"
  fi
  if [ -L "$dest/~dispmodes.exe.tmp77" ] && [ -L "$dest/~setup99.tmp/dispmodes.exe" ]; then
    pass "the links under leftovers' names are left alone"
  else
    fail "a link under a leftover's name went"
  fi
  run_uninstaller /quiet
  expect_uninstall_result 0
  expect_system_sums_kept
  rm -f "$dest/~dispmodes.exe.tmp77" "$dest/~setup99.tmp/dispmodes.exe"
  rmdir "$dest/~setup99.tmp" "$dest"
  expect_moved_file_goes_at_restart
  expect_same_as_pristine
}

# The uninstaller stopped part way, in the two states a kill leaves: after
# some files (the entry and its record still there), and after the entry and
# its record went (the uninstaller alone in its folder). Run again, it
# finishes the job: the pristine prefix.
part_killed() {
  install_utility killed
  rm -f "$(c_path "$PREFIX" "${DEST}dispcpl.exe")" "$(c_path "$PREFIX" 'C:\windows\disptray.ini')"
  run_uninstaller /quiet
  expect_uninstall_result 0
  expect_un_line "file gone ${DEST}dispcpl.exe"
  # The state a kill right after the entry leaves: the uninstaller put back
  # alone into its folder, no record anywhere.
  mkdir -p "$(c_path "$PREFIX" "$DEST")"
  cp "$BUILD/medium/disk/wemunins.exe" "$(c_path "$PREFIX" "$UNINSTALLER")"
  run_uninstaller /quiet
  expect_uninstall_result 0
  expect_un_line "uninstaller removed $UNINSTALLER"
  expect_moved_file_goes_at_restart
  expect_same_as_pristine
}

# install_second_folder: setup again, into C:\Other Place\Display Utility\,
# which the copy makes with its parent.
install_second_folder() {
  to_ansi <"$here/second_folder.ini" >"$WORK/answers.ini"
  DEST='C:\Other Place\Display Utility\'
  UNINSTALLER="${DEST}wemunins.exe"
  run_setup "$PREFIX" "$WORK/cd" "$WORK/answers.ini" "$TRANSCRIPT" "$RELAY" 120 "$LOCALE"
  expect_status 1603
  expect_utility_installed "$DEST"
}

# Installed into one folder, then again into another: the second record
# carries the first installation, and one uninstall (the entry's command)
# leaves the pristine prefix.
part_twofolders() {
  install_utility twofolders
  local first=$DEST
  install_second_folder
  expect_record_line "folder=${first%\\}" "carries the first folder"
  run_entry_command
  expect_absent "${first}dispcpl.exe"
  expect_absent "${first}wemunins.exe"
  expect_moved_file_goes_at_restart
  expect_same_as_pristine
}

# A full disk while the uninstaller is copied: the install folder on a small
# drive (tmpfs, 180 KB) that takes the utility's files (148 KB) but not the
# uninstaller after them. Setup fails with the reason (1603); no cut
# uninstaller under its name, no temporary file, no entry and no record.
part_fulldisk() {
  fresh_prefix fulldisk "$here/small_drive.ini" 'E:\Util\'
  mkdir -p "$WORK/small"
  if ! mount -t tmpfs -o size=180k tmpfs "$WORK/small"; then
    fail "no small drive: mounting a tmpfs needs root"
    return
  fi
  wine_map_drive "$PREFIX" e "$WORK/small"
  run_setup "$PREFIX" "$WORK/cd" "$WORK/answers.ini" "$TRANSCRIPT" "$RELAY" 120 "$LOCALE"
  expect_status 1603
  if tr -d '\r' <"$TRANSCRIPT" | grep -qF 'The uninstaller D:\SETUP\wemunins.exe cannot be copied to the install folder.'; then
    pass "setup failed with the reason: the uninstaller cannot be copied"
  else
    fail "no reason for the failed copy in the transcript"
  fi
  if [ -f "$WORK/small/Util/dispcpl.exe" ]; then pass "the utility's files fitted the drive"; else
    fail "the drive did not take the utility's files: the test needs a larger drive"; fi
  if [ ! -e "$WORK/small/Util/wemunins.exe" ] &&
    [ -z "$(find "$WORK/small/Util" -maxdepth 1 -name '~wem*')" ]; then
    pass "no cut uninstaller and no temporary file on the full drive"
  else
    fail "left on the full drive: $(find "$WORK/small/Util" -maxdepth 1 -name '*wemunins*' | tr '\n' ' ')"
  fi
  if wine_query "$OEM_CODEPAGE" reg query "$ENTRY_KEY" >/dev/null 2>&1 &&
    [ -n "$(wine_query "$OEM_CODEPAGE" reg query "$ENTRY_KEY")" ]; then
    fail "an entry was made for an installation without its uninstaller"
  else
    pass "no installed-programs entry, no record"
  fi
  wine_stop "$PREFIX"
  umount "$WORK/small"
}

# While a setup runs (attended, at its first screen), the uninstaller and a
# second setup end at once with 1618 (82 through Wine) and change nothing;
# once it is gone, the uninstaller removes everything.
part_busy() {
  install_utility busy
  snapshot "$WORK/installed"
  (cd "$SETUP_DIR" && WINEDEBUG=-all wine_in "$PREFIX" timeout 120 "$WINE" 'D:\SETUP\setup.exe' \
    /transcript "$(dos_path "$WORK/first.txt")" >/dev/null 2>&1) &
  local first=$!
  if ! timeout 60 xdotool search --sync --name 'Display Adapter Setup' >/dev/null 2>&1; then
    fail "the first setup's window did not appear"
  fi
  run_uninstaller /quiet
  if [ "$UN_STATUS" = 82 ]; then pass "the uninstaller ended with 1618 (82 through Wine)"; else
    fail "the uninstaller ended with status $UN_STATUS while setup ran"; fi
  expect_uninstall_result 1618
  expect_un_line "uninstall stopped: another installation or removal of the display utility is in progress"
  local second
  second=$(answered_setup "$WORK/second.txt")
  if [ "$second" = 82 ]; then pass "a second setup ended with 1618 (82 through Wine)"; else
    fail "a second setup ended with status $second"; fi
  expect_un_line "setup stopped: another installation or removal of the display utility is in progress" \
    "$WORK/second.txt"
  expect_un_line "setup ended with exit status 1618" "$WORK/second.txt"
  snapshot "$WORK/during"
  if diff -q "$WORK/installed.files" "$WORK/during.files" >/dev/null &&
    diff -q "$WORK/installed.reg" "$WORK/during.reg" >/dev/null; then
    pass "neither changed anything"
  else
    fail "a run that ended with 1618 changed the prefix"
  fi
  wine_stop "$PREFIX"
  wait "$first" 2>/dev/null || true
  run_uninstaller /quiet
  expect_uninstall_result 0
  expect_moved_file_goes_at_restart
  expect_same_as_pristine
}

# Two setups started in the same instant, several times: one installs, the
# other ends with 1618; one uninstall then leaves the pristine prefix.
part_race() {
  local try statuses a
  for try in 1 2 3; do
    fresh_prefix "race$try"
    answered_setup "$WORK/a.txt" >"$WORK/a.status" &
    a=$!
    answered_setup "$WORK/b.txt" >"$WORK/b.status" &
    wait "$a" $!
    statuses=$(sort "$WORK/a.status" "$WORK/b.status" | tr '\n' ' ')
    # Installed (1603 under Wine: the driver path) and 1618.
    if [ "$statuses" = "67 82 " ]; then pass "try $try: one setup installed, the other ended with 1618"; else
      fail "try $try: the two setups ended with $statuses"; fi
    expect_utility_installed "$DEST"
    run_uninstaller /quiet
    expect_uninstall_result 0
    expect_moved_file_goes_at_restart
    expect_same_as_pristine
    wine_stop "$PREFIX"
  done
}

# The logon value a person replaced with 4095 characters and the NUL: 4096
# bytes, exactly what the uninstaller reads it into. Not setup's value, so
# it stays, and the uninstaller ends normally (an overrun of its buffer is
# caught by the stack guard and ends the process).
part_longlogon() {
  install_utility longlogon
  local run_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Run' long file
  long=$(head -c 4095 /dev/zero | tr '\0' 'x')
  wine_in "$PREFIX" "$WINE" reg add "$run_key" /v 'Display Utility' /d "$long" /f >/dev/null 2>&1
  run_uninstaller /quiet
  if [ "$UN_STATUS" = 0 ]; then pass "wemunins.exe /quiet ended with status 0"; else
    fail "wemunins.exe /quiet ended with status $UN_STATUS"; fi
  expect_uninstall_result 0
  if wine_query "$OEM_CODEPAGE" reg query "$run_key" /v 'Display Utility' | grep -qF "$long"; then
    pass "the logon value of 4096 bytes stays"
  else
    fail "the logon value of 4096 bytes was removed or changed"
  fi
  for file in "${APP_FILES[@]}" wemunins.exe; do expect_absent "$DEST$file"; done
}

# A file of the Windows directory that was there before setup replaced it:
# setup keeps it aside in its protected folder and records it; the
# uninstaller puts it back byte for byte, and the prefix is the one from
# before setup, that file included.
part_restored() {
  fresh_prefix restored
  local drive=$PREFIX/drive_c
  printf '[theirs]\r\nkept=before setup\r\n' >"$drive/windows/disptray.ini"
  cp "$drive/windows/disptray.ini" "$WORK/before.ini"
  snapshot "$WORK/pristine"
  run_setup "$PREFIX" "$WORK/cd" "$WORK/answers.ini" "$TRANSCRIPT" "$RELAY" 120 "$LOCALE"
  expect_status 1603
  expect_utility_installed "$DEST"
  if cmp -s "$WORK/before.ini" "$drive/windows/disptray.ini"; then
    fail "setup did not replace C:\windows\disptray.ini"
  else
    pass "setup replaced C:\windows\disptray.ini"
  fi
  if cmp -s "$WORK/before.ini" "$drive/windows/wemsaved/windows.disptray.ini"; then
    pass "the file from before is kept aside in C:\windows\wemsaved"
  else
    fail "no copy of the file from before in C:\windows\wemsaved"
  fi
  if record_text | grep -qE '^1=C:\\windows\\disptray\.ini\|[0-9]+ '; then
    pass "the record names the file kept aside with its copy's identity"
  else
    fail "the record has no [saved] line: $(record_text | tail -n 3 | tr '\n' ';')"
  fi
  run_uninstaller /quiet
  expect_uninstall_result 0
  expect_un_line 'file restored C:\windows\disptray.ini'
  if cmp -s "$WORK/before.ini" "$drive/windows/disptray.ini"; then
    pass "C:\windows\disptray.ini is byte for byte the file from before setup"
  else
    fail "C:\windows\disptray.ini is not the file from before setup"
  fi
  expect_moved_file_goes_at_restart
  expect_same_as_pristine
}

# Installed, then again from a medium whose setupNT.ini names another
# program group: the second setup takes the first entry over (its group,
# items and logon value into the record's [earlier] lines) and deletes it, so
# the programs list shows one entry; one uninstall removes both groups and
# both logon values and leaves the pristine prefix.
part_othergroup() {
  install_utility othergroup
  local first_group=$GROUP ini
  ini=$(find "$SETUP_DIR" -maxdepth 1 -iname setupnt.ini)
  sed -i 's/^APP_PROGRAM_GROUP = .*/APP_PROGRAM_GROUP = "Display Tools"/' "$ini"
  GROUP="Display Tools"
  ENTRY_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Display Tools'
  run_setup "$PREFIX" "$WORK/cd" "$WORK/answers.ini" "$TRANSCRIPT" "$RELAY" 120 "$LOCALE"
  expect_status 1603
  expect_utility_installed "$DEST"
  if wine_query "$OEM_CODEPAGE" reg query \
    "HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\\$first_group" | grep -q DisplayName; then
    fail "the first installation's entry is still there"
  else
    pass "the first installation's entry was taken over and is gone"
  fi
  expect_record_line "group=$first_group" "carries the first group"
  expect_run_value "$first_group" "${DEST}disptray.exe"
  run_uninstaller /quiet
  expect_uninstall_result 0
  expect_un_line "group removed C:\ProgramData\Microsoft\Windows\Start Menu\Programs\\$first_group"
  expect_un_line "logon removed $first_group"
  GROUP=$first_group
  ENTRY_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Display Utility'
  expect_moved_file_goes_at_restart
  expect_same_as_pristine
}

# Installed into C:\Shared Tools\, a folder a person made before setup (on
# the Linux side) with a file in it: setup did not make it, so it may be
# writable by users, and the uninstaller the entry starts elevated goes to
# its protected folder of the Windows directory instead. The entry's
# commands and the record point there; the entry's quiet command removes
# everything setup made, the uninstaller and its folder last, and leaves the
# person's folder and file as they were.
PROTECTED_FOLDER='C:\windows\wemunins-Display Utility'

# install_into_shared NAME: a fresh prefix with C:\Shared Tools\ made on the
# Linux side (a person's file in it), part of its pristine state, and the
# utility installed there.
install_into_shared() {
  fresh_prefix "$1" "$here/shared_folder.ini" 'C:\Shared Tools\'
  SHARED=$(c_path "$PREFIX" 'C:\Shared Tools')
  mkdir -p "$SHARED"
  echo "a person's list of tools" >"$SHARED/tools.txt"
  cp "$SHARED/tools.txt" "$WORK/tools.txt"
  snapshot "$WORK/pristine"
  UNINSTALLER="$PROTECTED_FOLDER\wemunins.exe"
  run_setup "$PREFIX" "$WORK/cd" "$WORK/answers.ini" "$TRANSCRIPT" "$RELAY" 120 "$LOCALE"
  expect_status 1603
  expect_utility_installed "$DEST"
}

expect_shared_file_kept() {
  if cmp -s "$WORK/tools.txt" "$SHARED/tools.txt"; then
    pass "the person's file stays byte-identical in the folder from before"
  else
    fail "the person's file changed or went"
  fi
}

part_preexisting() {
  install_into_shared preexisting
  local own=$PROTECTED_FOLDER shared=$SHARED
  expect_copied "$SETUP_DIR/wemunins.exe" "$UNINSTALLER"
  expect_absent "${DEST}wemunins.exe"
  if [ -z "$(find "$(c_path "$PREFIX" "$own")" "$shared" -maxdepth 1 -name '~wem*')" ]; then
    pass "no temporary copy of the uninstaller left"
  else
    fail "a temporary copy of the uninstaller is left"
  fi
  expect_entry InstallLocation "$DEST" DisplayIcon "${DEST}dispcpl.exe" \
    UninstallString "\"$UNINSTALLER\"" QuietUninstallString "\"$UNINSTALLER\" /quiet"
  if record_text | grep -qxF "uninstaller=$UNINSTALLER" &&
    record_text | grep -qxF 'install=C:\Shared Tools'; then
    pass "the record names the protected uninstaller and the install folder"
  else
    fail "the record's place: $(record_text | head -n 4 | tr '\n' ';')"
  fi
  if record_text | grep -q '^\[folders\]'; then
    fail "the record names folders setup did not make: $(record_text | grep -A2 '^\[folders\]' | tr '\n' ';')"
  else
    pass "the record names no folder as made by setup"
  fi
  run_entry_command
  expect_shared_file_kept
  expect_absent "$own"
  expect_moved_file_goes_at_restart
  expect_same_as_pristine
}

# Installed into the folder from before, then again into one the copy makes:
# that folder has the protected list, so the new uninstaller goes into it,
# and its record carries the earlier one in its protected folder (with that
# folder, one setup made) and the folder from before. One uninstall removes
# both and leaves the person's folder and file.
part_carried() {
  install_into_shared carried
  install_second_folder
  expect_entry UninstallString "\"$UNINSTALLER\""
  if record_text | grep -qxF "folder=$PROTECTED_FOLDER" &&
    record_text | grep -qxF 'folder=C:\Shared Tools' &&
    record_text | grep -qF "=$PROTECTED_FOLDER\\wemunins.exe|"; then
    pass "the new record carries the protected uninstaller, its folder and the folder from before"
  else
    fail "the record does not carry the earlier installation: $(record_text | head -n 5 | tr '\n' ';')"
  fi
  run_entry_command
  expect_shared_file_kept
  expect_absent "$PROTECTED_FOLDER"
  expect_absent 'C:\Shared Tools\dispcpl.exe'
  expect_moved_file_goes_at_restart
  expect_same_as_pristine
}

# --- Runs killed for real, and a file in use ---------------------------------

# answer_window TITLE KEY [SHOT]: waits (60 s at most) for a window titled
# TITLE other than the frame, photographs the screen to SHOT when given and
# presses KEY on it, as a person does. False when none came.
answer_window() {
  local tries
  for (( tries = 0; tries < 600; tries++ )); do
    press "$@" && return 0
    sleep 0.1
  done
  return 1
}

# The record's [files] line of PATH (PATH|identity), from a record's text on stdin.
recorded_file() {
  grep -F -- "=$1|" | cut -d= -f2-
}

# An installed file held open by a running program (a Wine process that
# opened it sharing nothing, as the utility's tray program holds its own
# file) during a reinstall that a person answers: the copy cannot replace it,
# the person chooses Ignore on the copy error box, and setup goes on and ends
# as it does. The new record still names the skipped file, with the identity
# the earlier run recorded (the file is that one still); once the program
# has ended, one uninstall removes it with everything else. An answered run
# cannot do this: with an answer file a copy error aborts the copy.
part_inuse() {
  install_utility inuse
  local held="${DEST}disptray.exe" earlier copied holder
  earlier=$(record_text | recorded_file "$held")
  copied=$(record_text | recorded_file "${DEST}dispcpl.exe")
  cp "$(c_path "$PREFIX" "$held")" "$WORK/held-before.exe"
  # A newer medium: the file in use would be replaced by other bytes.
  printf 'version 2\r\n' >>"$SETUP_DIR/disptray.exe"
  WINEDEBUG=-all wine_in "$PREFIX" "$WINE" "$(dos_path "$CHECKER")" hold "$held" 300 \
    >"$WORK/hold.txt" 2>&1 &
  holder=$!
  local tries
  for (( tries = 0; tries < 100; tries++ )); do
    grep -q '^held ' "$WORK/hold.txt" 2>/dev/null && break
    sleep 0.1
  done
  check "a program holds ${held}" grep -q '^held ' "$WORK/hold.txt"
  TRANSCRIPT=$WORK/reinstall-transcript.txt
  rm -f "$TRANSCRIPT"
  (cd "$SETUP_DIR" && WINEDEBUG=-all wine_in "$PREFIX" timeout 120 "$WINE" 'D:\SETUP\setup.exe' \
    /transcript "$(dos_path "$TRANSCRIPT")" >/dev/null 2>&1) &
  local setup=$!
  # The custom screen as proposed (both components), Ignore on the box, OK on
  # the driver's message (Wine's device installer installs none).
  check "the person continued on the custom screen" answer_window 'Display Adapter Setup' Return
  check "the copy error box came and Ignore was chosen: $WORK/inuse-box.png" \
    answer_window 'File Copy Error' i "$WORK/inuse-box.png"
  check "the person closed the driver's message" answer_window 'Display Adapter Setup' Return
  RUN_STATUS=0
  wait "$setup" || RUN_STATUS=$?
  expect_status 1603
  expect_transcript_start "file failed D:\SETUP\disptray.exe -> ${held}: "
  expect_transcript "file skipped D:\SETUP\disptray.exe -> ${held}" 1
  expect_transcript "copy result 0"
  expect_transcript "driver not installed: the device installer's parameters could not be read"
  if tr -d '\r' <"$TRANSCRIPT" | grep -q '^setup failed:'; then
    fail "setup failed: $(tr -d '\r' <"$TRANSCRIPT" | grep '^setup failed:')"
  else
    pass "setup failed at nothing: its status is the driver's (not installed under Wine)"
  fi
  check "the file in use is the earlier one still" cmp -s "$WORK/held-before.exe" "$(c_path "$PREFIX" "$held")"
  local now
  now=$(record_text | recorded_file "$held")
  if [ -n "$earlier" ] && [ "$now" = "$earlier" ]; then
    pass "the new record names the skipped file with its earlier identity: ${now#*|}"
  else
    fail "the skipped file in the new record: '$now', earlier '$earlier'"
  fi
  now=$(record_text | recorded_file "${DEST}dispcpl.exe")
  if [ -n "$now" ] && [ "$now" != "$copied" ]; then
    pass "the new record names the files copied again with their new identities"
  else
    fail "the record of a file copied again: '$now', earlier '$copied'"
  fi
  # The program ends; the file is free.
  local pid
  pid=$(wine_pid "$PREFIX" e2echeck.exe)
  if [ -n "$pid" ]; then
    kill "$pid"
  else
    fail "the program holding ${held} was not found"
    wine_stop "$PREFIX"
  fi
  wait "$holder" 2>/dev/null
  wine_in "$PREFIX" timeout 30 "$WINESERVER" -w 2>/dev/null || true
  run_uninstaller /quiet
  expect_uninstall_result 0
  expect_un_line "file removed ${held}"
  expect_moved_file_goes_at_restart
  expect_same_as_pristine
}

# install_large NAME: the utility installed from a medium with a large file
# after the first one (checking it takes a while: a moment to be killed in).
LARGE_FILE=dispdata.bin
install_large() {
  fresh_prefix "$1"
  local ini
  ini=$(find "$SETUP_DIR" -maxdepth 1 -iname setupnt.ini)
  head -c 64M /dev/urandom >"$SETUP_DIR/$LARGE_FILE"
  sed -i "s/^dispcpl\.exe\r\?\$/&\n$LARGE_FILE\r/" "$ini"
  run_setup "$PREFIX" "$WORK/cd" "$WORK/answers.ini" "$TRANSCRIPT" "$RELAY" 120 "$LOCALE"
  expect_status 1603
  expect_utility_installed "$DEST"
  expect_copied "$SETUP_DIR/$LARGE_FILE" "$DEST$LARGE_FILE"
}

# kill_when PROGRAM FILE TEXT [DELAY]: once a line of FILE (PROGRAM's
# transcript) holds TEXT, and DELAY seconds later when given, the Wine
# process of PROGRAM (its file name) is killed (SIGKILL), as a power cut or
# the task manager ends it. KILLED_AFTER: the transcript's last line then.
# False when the program ended first.
kill_when() {
  local pid="" start=$SECONDS
  KILLED_AFTER=""
  while [ $(( SECONDS - start )) -lt 60 ]; do
    if [ -z "$pid" ]; then
      pid=$(wine_pid "$PREFIX" "$1")
      # Never seen: it ended before it could be found.
      [ -n "$pid" ] || [ $(( SECONDS - start )) -lt 20 ] || return 1
    elif ! kill -0 "$pid" 2>/dev/null; then
      return 1
    fi
    if [ -n "$pid" ] && [ -f "$2" ] && tr -d '\r' <"$2" | grep -qF -- "$3"; then
      [ -z "${4:-}" ] || sleep "$4"
      kill -9 "$pid" 2>/dev/null || return 1
      KILLED_AFTER=$(tr -d '\r' <"$2" | tail -n 1)
      return 0
    fi
  done
  return 1
}

# start_removal: the uninstaller in the background, as the state allows: the
# entry's quiet command while the entry is there (as the programs list runs
# it; its transcript is the default one), else the uninstaller left in its
# folder, run by hand. REMOVAL: the launcher; REMOVAL_TRANSCRIPT. False when
# neither is left.
start_removal() {
  if wine_query "$OEM_CODEPAGE" reg query "$ENTRY_KEY" /v QuietUninstallString >/dev/null; then
    REMOVAL_TRANSCRIPT=$(find "$PREFIX"/drive_c/users -maxdepth 2 -name Temp | head -n 1)/wemunins-transcript.txt
    rm -f "$REMOVAL_TRANSCRIPT"
    (cd "$WORK" && wine_in "$PREFIX" timeout 120 "$WINE" "$(dos_path "$RUNNER")" "Display Utility" \
      QuietUninstallString >"$WORK/runner.txt" 2>&1
      wine_in "$PREFIX" timeout 30 "$WINESERVER" -w 2>/dev/null) &
  elif [ -f "$(c_path "$PREFIX" "$UNINSTALLER")" ]; then
    REMOVAL_TRANSCRIPT=$WORK/uninstall-transcript.txt
    rm -f "$REMOVAL_TRANSCRIPT"
    run_uninstaller /quiet &
  else
    return 1
  fi
  REMOVAL=$!
}

# The uninstaller killed for real (SIGKILL), again and again, each run at a
# later moment: while it checks the large file after the first file went
# (the entry and its record still there); run again through the entry's
# command, while it checks the large file once more; again, once the large
# file went (the moment the kill lands varies: the rest takes milliseconds).
# Each time, whatever the kill left is run again (the entry's command while
# there is an entry, else the uninstaller left in its folder), and the last
# run finishes the job: status 0, the pristine prefix.
part_unkilled() {
  install_large unkilled
  local moment text
  for moment in "file removed ${DEST}dispcpl.exe" "file gone ${DEST}dispcpl.exe" \
    "file removed ${DEST}$LARGE_FILE"; do
    if ! start_removal; then
      pass "nothing is left to run again before the kill at '$moment'"
      break
    fi
    if kill_when wemunins.exe "$REMOVAL_TRANSCRIPT" "$moment"; then
      pass "killed at '$moment'; the transcript's last line: $KILLED_AFTER"
    else
      pass "the run ended before the kill at '$moment'"
    fi
    wait "$REMOVAL"
    text=$(tr -d '\r' <"$REMOVAL_TRANSCRIPT")
    case $moment in
      *dispcpl.exe)
        # Checking the large file takes long enough for the kill to land there.
        if [ "$KILLED_AFTER" = "$moment" ] && [ -f "$(c_path "$PREFIX" "$DEST$LARGE_FILE")" ] &&
          [ -n "$(entry_value QuietUninstallString)" ]; then
          pass "the kill stopped the removal part way, the large file and the entry still there"
        else
          fail "the kill at '$moment' left: the last line '$KILLED_AFTER', the entry's command" \
            "'$(entry_value QuietUninstallString)', the large file $(ls "$(c_path "$PREFIX" "$DEST$LARGE_FILE")" 2>&1)"
        fi
        ;;
    esac
    if printf '%s\n' "$text" | grep -q '^uninstall result '; then
      pass "that run had ended: $(printf '%s\n' "$text" | grep '^uninstall result ')"
    fi
  done
  # Run again until done: the run that finds the job unfinished finishes it.
  if start_removal; then
    wait "$REMOVAL"
    expect_uninstall_result 0 "$REMOVAL_TRANSCRIPT"
    expect_no_un_lines ' failed \| refused \| kept ' "failed, refused or kept in the last run" \
      "$REMOVAL_TRANSCRIPT"
  else
    pass "the last killed run had finished"
  fi
  expect_moved_file_goes_at_restart
  expect_same_as_pristine
}

# A record whole: each line ends in CR LF, each file named with its identity.
record_is_whole() {
  [ "$(tail -c 2 "$1" | xxd -p)" = 0d0a ] &&
    ! tr -d '\r' <"$1" | sed -n '/^\[files\]$/,/^\[/p' | grep -v '^\[' |
      grep -vqE '^[0-9]+=.+\|[0-9]+ [0-9a-f]{8}-[0-9a-f]{16} [0-9a-f]{64}$'
}

# raw_record FILE: the entry's record as its bytes.
raw_record() {
  wine_query "$OEM_CODEPAGE" reg query "$ENTRY_KEY" /v WemuninsRecord |
    sed -n 's/^    WemuninsRecord    REG_BINARY    \(.*\)$/\1/p' | xxd -r -p >"$1"
}

# A reinstall killed (SIGKILL) at moments around its rewrite of the record,
# counted from its last program item (then the log, the logon value, the
# uninstaller's copy, each copied file's identity, the large file's taking a
# while, and the one write): first once the driver's turn began (the record
# written), which gives the span from that item to there; then at 98 %, 95 %
# and 90 % of that span, and at once (before the write, the files copied
# again). Each time the entry holds the earlier record byte for byte or a new
# whole one (the same lines but for the identities), never a cut one. Then
# one uninstall, under the earlier record that the last kill left, removes
# the files the killed runs copied again: the pristine prefix.
part_rewrite() {
  install_large rewrite
  local share reinstall=$WORK/reinstall.txt moment delay span=0 killed from
  local last_item="item created Display Utility / Read Me -> ${DEST}readme.txt"
  for share in driver 98 95 90 0; do
    raw_record "$WORK/before.rec"
    rm -f "$reinstall"
    answered_setup "$reinstall" >/dev/null &
    killed=0
    if [ "$share" = driver ]; then
      moment="once the driver's turn began"
      until tr -d '\r' <"$reinstall" 2>/dev/null | grep -qxF -- "$last_item"; do
        kill -0 $! 2>/dev/null || break
      done
      from=$(date +%s.%N)
      kill_when setup.exe "$reinstall" "driver not installed: " || killed=$?
      span=$(awk -v a="$from" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }')
      moment+=", $span s after the last item"
    else
      delay=$(awk -v s="$span" -v p="$share" 'BEGIN { printf "%.3f", s * p / 100 }')
      moment="$delay s after the last item"
      kill_when setup.exe "$reinstall" "$last_item" "$delay" || killed=$?
    fi
    if [ "$killed" = 0 ]; then moment="killed $moment (after: $KILLED_AFTER)"; else
      moment="not killed $moment: setup had ended"; fi
    wait $!
    wine_stop "$PREFIX"
    raw_record "$WORK/after.rec"
    if cmp -s "$WORK/before.rec" "$WORK/after.rec"; then
      pass "$moment: the earlier record, byte for byte"
    elif record_is_whole "$WORK/after.rec" &&
      [ "$(tr -d '\r' <"$WORK/after.rec" | sed 's/|.*//')" = "$(tr -d '\r' <"$WORK/before.rec" | sed 's/|.*//')" ]; then
      pass "$moment: a new whole record"
    else
      fail "$moment: a record neither the earlier nor a whole one:"$'\n'"$(tr -d '\r' <"$WORK/after.rec" | head -n 20)"
    fi
  done
  if cmp -s "$WORK/before.rec" "$WORK/after.rec" && tr -d '\r' <"$reinstall" | grep -qx 'copy result 0'; then
    pass "the last kill left the earlier record over files the killed run copied again"
  else
    fail "the last kill did not land between the copy and the record's write"
  fi
  run_uninstaller /quiet
  expect_uninstall_result 0
  # The files copied again are setup's under the earlier record.
  expect_no_un_lines '^file kept ' "kept of the files copied again"
  expect_moved_file_goes_at_restart
  expect_same_as_pristine
}

NOTE_KEY='HKLM\Software\Display Utility Setup'

# The run note in setup's own key, as text; nothing when it is not there.
note_text() {
  wine_query "$OEM_CODEPAGE" reg query "$NOTE_KEY" /v RunNote |
    sed -n 's/^    RunNote    REG_BINARY    \(.*\)$/\1/p' | xxd -r -p | tr -d '\r'
}

# key_listed KEY: whether reg.exe lists KEY (it says so on stdout when not).
key_listed() {
  wine_query "$OEM_CODEPAGE" reg query "$1" | grep -qi '^HKEY_LOCAL_MACHINE'
}

# A first installation killed during its copy: a medium with a large file
# (1 GiB of zeros, sparse on the medium) after the utility's files, into a
# folder whose parent the copy makes. It leaves those folders and files, no
# entry, and its note; a second run into the same folder takes the note over
# (the folders into its record), and one uninstall leaves the pristine prefix.
part_killedsetup() {
  fresh_prefix killedsetup "$here/nested.ini" 'C:\Display Tools\Nested Utility\'
  local ini dest pid launcher temp size=0
  ini=$(find "$SETUP_DIR" -maxdepth 1 -iname setupnt.ini)
  sed -i 's/^\(readme\.txt\)\(\r\?\)$/\1\2\nlarge.bin\2/' "$ini"
  truncate -s 1G "$SETUP_DIR/large.bin"
  dest=$(c_path "$PREFIX" "$DEST")
  answered_setup "$WORK/killed.txt" >/dev/null &
  launcher=$!
  pid=
  while [ -z "$pid" ] && kill -0 "$launcher" 2>/dev/null; do
    pid=$(wine_pid "$PREFIX" setup.exe)
    [ -n "$pid" ] || sleep 0.02
  done
  while [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; do
    for temp in "$dest"/~setup*.tmp/large.bin "$dest"/~large.bin.tmp*; do
      [ -f "$temp" ] && size=$(stat -c %s "$temp" 2>/dev/null || echo 0)
    done
    if [ "$size" -gt 16777216 ]; then
      kill -9 "$pid"
      break
    fi
  done
  wait "$launcher" 2>/dev/null
  wine_stop "$PREFIX"
  if [ "$size" -gt 16777216 ] && [ ! -f "$dest/large.bin" ]; then
    pass "the first setup was killed during the large file ($size bytes copied)"
  else
    fail "the first setup was not killed during its copy (temporary file of $size bytes)"
  fi
  if [ -f "$dest/dispcpl.exe" ]; then pass "the killed run left the files it copied"; else
    fail "the killed run copied nothing before the large file"; fi
  if key_listed "$ENTRY_KEY"; then
    fail "the killed run left an installed-programs entry"
  else
    pass "the killed run left no installed-programs entry"
  fi
  if note_text | grep -qxF '1=C:\Display Tools' &&
    note_text | grep -qxF '1=C:\Display Tools\Nested Utility\large.bin'; then
    pass "the killed run's note names the folder it made and the file it was copying"
  else
    fail "the killed run's note: $(note_text | tr '\n' ';')"
  fi
  run_setup "$PREFIX" "$WORK/cd" "$WORK/answers.ini" "$TRANSCRIPT" "$RELAY" 300 "$LOCALE"
  expect_status 1603
  expect_utility_installed "$DEST"
  expect_record_line '1=C:\Display Tools' "takes over the folder the killed run made"
  if wine_query "$OEM_CODEPAGE" reg query "$NOTE_KEY" | grep -q RunNote; then
    fail "the note is still there after the second run's record"
  else
    pass "the note went with the second run's record"
  fi
  run_uninstaller /quiet
  expect_uninstall_result 0
  expect_moved_file_goes_at_restart
  expect_same_as_pristine
  if key_listed "$NOTE_KEY"; then
    fail "setup's key for the note is still there: $(wine_query "$OEM_CODEPAGE" reg query "$NOTE_KEY" | tr '\n' ';')"
  else
    pass "no note and no key of setup's left (reg query)"
  fi
}

mkdir -p "$WORK_ROOT"
e2e_arch win32
e2e_display 1024x768
for part in "${PARTS[@]}"; do
  echo "== uninstall: $part"
  "part_$part"
  wine_stop "$PREFIX"
done
e2e_end uninstall
