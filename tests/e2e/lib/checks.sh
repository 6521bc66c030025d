# shellcheck shell=bash
# Checks of the end-to-end scenarios on what a run of setup really left in its
# prefix: files, shell links, the install log, the registry, the platform calls
# of the driver path and the transcript. Source after scripts/lib/wine.sh.
#
# The caller sets PREFIX, TRANSCRIPT, RELAY, CHECKER, RUN_STATUS, LOCALE (the
# run's locale), CODEPAGE and OEM_CODEPAGE (its ANSI and OEM code pages, as
# iconv names them). Texts given to the checks are UTF-8; what the program
# wrote is converted from CODEPAGE before it is compared, what reg.exe prints
# to a pipe from OEM_CODEPAGE, as on Windows.

FAILURES=0

fail() {
  echo "FAIL: $*"
  FAILURES=$(( FAILURES + 1 ))
}

pass() {
  echo "ok:   $*"
}

# check DESCRIPTION COMMAND [ARG...]: passes when the command succeeds.
check() {
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

# to_ansi / from_ansi: between UTF-8 and the run's code page.
# shellcheck disable=SC2153  # CODEPAGE comes from the caller
to_ansi() { iconv -f UTF-8 -t "$CODEPAGE"; }
from_ansi() { iconv -f "$CODEPAGE" -t UTF-8; }

# wine_query CODEPAGE COMMAND...: a Windows command in the scenario's prefix
# and locale, its output (in CODEPAGE) in UTF-8 without carriage returns.
wine_query() {
  local codepage=$1
  shift
  WINE_LOCALE=$LOCALE wine_in "$PREFIX" "$WINE" "$@" 2>/dev/null | iconv -f "$codepage" -t UTF-8 |
    tr -d '\r'
}

# expect_status CODE: setup ended with the Windows exit status CODE. A Unix
# wait status keeps only its low byte (3010 arrives as 194, 1602 as 66, 1603
# as 67; a batch file's %errorlevel% has it whole), so the transcript's last
# words must say the same: a crash that happens to end with that byte has not
# written them.
expect_status() {
  local low=$(( $1 % 256 ))
  if [ "$RUN_STATUS" = 124 ]; then
    fail "setup did not end on its own; screenshot: $RELAY.png"
  elif [ "$RUN_STATUS" != "$low" ] && [ "$RUN_STATUS" != "$1" ]; then
    fail "setup ended with exit status $RUN_STATUS, not $1 (low byte $low): a crash?"
    # What setup said last, for a run that cannot be repeated at will.
    if [ -f "$TRANSCRIPT" ]; then
      from_ansi <"$TRANSCRIPT" | tr -d '\r' | tail -n 8 | sed 's/^/   | /'
    fi
  elif [ "$(transcript_count "setup ended with exit status $1")" -ne 1 ]; then
    fail "exit status $RUN_STATUS, but the transcript does not end with status $1: a crash?"
  else
    pass "setup ended with exit status $1"
  fi
}

# watch_windows: one look at the display while setup runs (run_setup's
# RUN_WATCH): every window shown on it, as "title WIDTHxHEIGHT", added to
# $WINDOWS.
watch_windows() {
  local id name geometry root
  # The search finds the root window too: it is the display, no window of setup's.
  root=$(printf '%d' "$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-fA-F]*\).*/\1/p')")
  for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    [ "$id" = "$root" ] && continue
    # A window that closed after the search answers neither query: it is gone,
    # not a window without a name.
    name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
    geometry=$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/^ *Geometry: //p')
    [ -n "$geometry" ] || continue
    echo "$name $geometry"
  done >>"$WINDOWS"
}

# expect_windows_only ALLOWED DESCRIPTION: every window seen while setup ran
# matched the extended regular expression ALLOWED (an empty one allows none).
expect_windows_only() {
  local seen
  seen=$(sort -u "$WINDOWS" 2>/dev/null)
  if [ -z "$1" ]; then
    if [ -z "$seen" ]; then
      pass "no window shown at any time"
    else
      fail "windows shown although none may be: $(echo "$seen" | tr '\n' ';')"
    fi
    return
  fi
  local others
  others=$(echo "$seen" | grep -Ev "^($1)\$" | grep -v '^$')
  if [ -z "$others" ]; then
    pass "only $2 shown: $(echo "$seen" | tr '\n' ';')"
  else
    fail "windows other than $2 shown: $(echo "$others" | tr '\n' ';')"
  fi
}

# Transcript lines, compared whole.
transcript_count() {
  if [ -f "$TRANSCRIPT" ]; then
    from_ansi <"$TRANSCRIPT" | tr -d '\r' | grep -cxF -- "$1"
  else
    echo 0
  fi
}

# expect_transcript LINE [COUNT]: the line appears COUNT times (without COUNT:
# at least once).
expect_transcript() {
  local n
  n=$(transcript_count "$1")
  if { [ $# -eq 1 ] && [ "$n" -ge 1 ]; } || { [ $# -eq 2 ] && [ "$n" -eq "$2" ]; }; then
    pass "transcript: ${2:-some} x $1"
  else
    fail "transcript: $n x $1, expected ${2:-some}"
  fi
}

expect_no_transcript() { expect_transcript "$1" 0; }

# expect_transcript_start TEXT: some line begins with TEXT.
expect_transcript_start() {
  if [ -f "$TRANSCRIPT" ] && from_ansi <"$TRANSCRIPT" | tr -d '\r' | grep -qF -- "$1" &&
    from_ansi <"$TRANSCRIPT" | tr -d '\r' | cut -c "1-${#1}" | grep -qxF -- "$1"; then
    pass "transcript: a line begins with $1"
  else
    fail "transcript: no line begins with $1"
  fi
}

# expect_copied SOURCE 'C:\dir\file': the file is there and byte-identical.
expect_copied() {
  local target
  target=$(c_path "$PREFIX" "$2")
  if [ ! -f "$target" ]; then
    fail "not copied: $2"
  elif cmp -s "$1" "$target"; then
    pass "copied byte-identical: $2"
  else
    fail "differs from the medium: $2"
  fi
}

# expect_absent 'C:\path': neither file nor folder.
expect_absent() {
  if [ -e "$(c_path "$PREFIX" "$1")" ]; then fail "exists: $1"; else pass "absent: $1"; fi
}

# group_links GROUP: name|target|arguments|folder of each link in the group's
# folder among the common programs, sorted; nothing when there is no folder.
COMMON_PROGRAMS='C:\ProgramData\Microsoft\Windows\Start Menu\Programs'
group_links() {
  [ -d "$(c_path "$PREFIX" "$COMMON_PROGRAMS\\$1")" ] || return 0
  local windows_checker
  windows_checker=$(dos_path "$CHECKER")
  # Arguments go in as UTF-8: Wine turns the Unix command line into the
  # program's own, in its code page.
  wine_query "$CODEPAGE" "$windows_checker" links "$COMMON_PROGRAMS\\$1" | sort
}

# expect_links GROUP 'Title|C:\target' ...: the group's folder holds exactly
# these links, each pointing at its target.
expect_links() {
  local group=$1
  shift
  local actual expected="" entry
  actual=$(group_links "$group" | cut -d'|' -f1,2)
  for entry in "$@"; do
    expected+="${entry%%|*}.lnk|${entry#*|}"$'\n'
  done
  expected=$(printf '%s' "$expected" | sort)
  if [ "$actual" = "$expected" ]; then
    pass "group \"$group\" holds exactly $# links to the copied files"
  else
    fail "links of group \"$group\":"$'\n'"$actual"$'\n'"expected:"$'\n'"$expected"
  fi
}

# expect_no_group GROUP: no folder of that name among the common programs nor
# among any user's own (the toolkit makes a group in either).
expect_no_group() {
  local folder found=""
  for folder in "$(c_path "$PREFIX" "$COMMON_PROGRAMS\\$1")" \
    "$PREFIX"/drive_c/users/*/"AppData/Roaming/Microsoft/Windows/Start Menu/Programs/$1"; do
    [ -e "$folder" ] && found+=" ${folder#"$PREFIX/"}"
  done
  if [ -n "$found" ]; then fail "group folder exists:$found"; else pass "no group folder: $1"; fi
}

# install_log: C:\windows\wemsetup.log in UTF-8, without carriage returns.
INSTALL_LOG='C:\windows\wemsetup.log'
install_log() {
  from_ansi <"$(c_path "$PREFIX" "$INSTALL_LOG")" | tr -d '\r'
}

# ini_value SECTION KEY: the value from an INI text on stdin.
ini_value() {
  awk -v section="[$1]" -v key="$2" '
    tolower($0) == tolower(section) { inside = 1; next }
    /^\[/ { inside = 0 }
    inside && index($0, "=") { k = substr($0, 1, index($0, "=") - 1)
      if (tolower(k) == tolower(key)) { print substr($0, index($0, "=") + 1); exit } }'
}

# expect_log GROUP PATH: the log names the group and the folder.
expect_log() {
  if [ ! -f "$(c_path "$PREFIX" "$INSTALL_LOG")" ]; then
    fail "no install log $INSTALL_LOG"
    return
  fi
  local name path
  name=$(install_log | ini_value "program group" name)
  path=$(install_log | ini_value "install directory" path)
  if [ "$name" = "$1" ]; then pass "log: [program group] name=$1"; else
    fail "log: [program group] name=$name, expected $1"; fi
  if [ "$path" = "$2" ]; then pass "log: [install directory] path=$2"; else
    fail "log: [install directory] path=$path, expected $2"; fi
}

RUN_KEY='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run'
USER_RUN_KEY='HKCU\SOFTWARE\Microsoft\Windows\CurrentVersion\Run'

# run_values [KEY]: NAME|TYPE|DATA of each value of the Run key (default the
# machine's), from reg query.
run_values() {
  wine_query "$OEM_CODEPAGE" reg query "${1:-$RUN_KEY}" |
    sed -n 's/^    \(.*\)    \(REG_[A-Z_]*\)    \(.*\)$/\1|\2|\3/p' | sort
}

# expect_run_value NAME PATH: the command Windows runs at logon. A path with a
# space in it is written quoted, so that no prefix of it can be taken for the
# program; any other path exactly as it is.
expect_run_value() {
  local found data=$2
  case "$data" in *" "*) data="\"$data\"" ;; esac
  found=$(run_values | grep -F -- "$1|" | grep -c '' || true)
  if run_values | grep -qxF -- "$1|REG_SZ|$data"; then
    if [ "$found" -eq 1 ]; then pass "logon value \"$1\" = $data"; else
      fail "logon value \"$1\" appears $found times"; fi
  else
    fail "logon value: $(run_values | tr '\n' ';'), expected $1|REG_SZ|$data"
  fi
}

# expect_no_run_value NAME: neither the machine's nor the user's Run key has it.
expect_no_run_value() {
  if { run_values; run_values "$USER_RUN_KEY"; } | grep -qF -- "$1|"; then
    fail "logon value \"$1\" was written"
  else
    pass "no logon value \"$1\""
  fi
}

# The driver path, as the relayed platform calls show it.
expect_driver_not_run() {
  if [ -n "$(relay_calls "$RELAY")" ]; then
    fail "the driver path ran: $(relay_calls "$RELAY" | tr '\n' ';')"
  else
    pass "the driver path did not run"
  fi
}

# Under Wine the device installer has no install parameters for a device-less
# set, so the driver path ends there with result 0: nothing is created and no
# restart is offered.
expect_driver_ended_at_set_parameters() {
  local calls last
  calls=$(relay_calls "$RELAY")
  last=$(printf '%s\n' "$calls" | tail -n 1)
  if printf '%s\n' "$calls" | grep -qx 'SetupDiClassGuidsFromNameA -> 00000001' &&
    [ "$last" = "SetupDiGetDeviceInstallParamsA -> 00000000" ]; then
    pass "driver path: class found, set made, ended at the set's install parameters"
  else
    fail "driver path calls: $(printf '%s' "$calls" | tr '\n' ';')"
  fi
  if grep -q 'setupapi.SetupPromptReboot' "$RELAY"; then fail "a restart was offered"; else
    pass "no restart prompt"; fi
  expect_transcript "driver not installed: the device installer's parameters could not be read"
  if wine_in "$PREFIX" "$WINE" reg query 'HKLM\SYSTEM\CurrentControlSet\Enum\Root\LEGACY_WEMDISP' \
    >/dev/null 2>&1; then
    fail "a device ROOT\\LEGACY_WEMDISP was created"
  else
    pass "no device created"
  fi
}

# The sample medium's files and program items (medium/setupNT.ini), and what
# installing its utility leaves behind. SETUP_DIR is the staged medium's folder.
APP_FILES=(dispcpl.exe dispmodes.exe disptray.exe readme.txt)
GROUP="Display Utility"
# shellcheck disable=SC2034,SC1003  # for the scenarios; a Windows folder
PROPOSED='C:\Program Files\Display Utility\'

# The utility installed in DEST (a folder ending in a backslash).
expect_utility_installed() {
  local dest=$1 file
  for file in "${APP_FILES[@]}"; do
    expect_copied "$SETUP_DIR/$file" "$dest$file"
  done
  expect_copied "$SETUP_DIR/disptray.ini" 'C:\windows\disptray.ini'
  expect_copied "$SETUP_DIR/dispfont.txt" 'C:\windows\Fonts\dispfont.txt'
  expect_links "$GROUP" "Display Control Panel|${dest}dispcpl.exe" \
    "Display Modes|${dest}dispmodes.exe" "Read Me|${dest}readme.txt"
  expect_log "$GROUP" "$dest"
  expect_run_value "$GROUP" "${dest}disptray.exe"
}

# Nothing of the utility anywhere (DEST: the folder it would have gone to).
expect_utility_not_installed() {
  expect_absent "$1"
  expect_absent 'C:\windows\disptray.ini'
  expect_absent 'C:\windows\Fonts\dispfont.txt'
  expect_no_group "$GROUP"
  expect_absent "$INSTALL_LOG"
  expect_no_run_value "$GROUP"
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

# prefix_snapshot FILE: what an install changes and a removal must undo, to
# compare later: the files of the prefix's C: drive but the temporary folders
# (transcripts, an uninstaller's moved file), and the registry keys setup
# writes to (the installed-programs entries, the logon values) as reg.exe
# lists them.
prefix_snapshot() {
  (cd "$PREFIX/drive_c" && find . \( -path './users/*/Temp' -o -path './windows/temp' \) \
    -prune -o -print | LC_ALL=C sort) >"$1"
  local key
  for key in 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' "$RUN_KEY" "$USER_RUN_KEY"; do
    echo "== $key"
    wine_query "$OEM_CODEPAGE" reg query "$key" /s
  done >>"$1"
}

# expect_prefix_as FILE: the prefix is as prefix_snapshot found it then.
expect_prefix_as() {
  prefix_snapshot "$1.now"
  if diff "$1" "$1.now" >"$1.diff"; then
    pass "the prefix's files and setup's registry keys are as before ($(wc -l <"$1") lines)"
  else
    fail "the prefix differs from before:"$'\n'"$(head -40 "$1.diff")"
  fi
}
