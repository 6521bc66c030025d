#!/usr/bin/env bash
# The whole driver path under Wine: the unmodified setup.exe and DLLs of the
# build's medium, started through launch.exe with the test environment's
# completion of Wine's device installer (README.md), in a prefix of the
# build's architecture that already has a running display device of another
# service. Each run has a person (xdotool) at setup's screens: an answered
# run never calls the device installer's selection, which the completion
# answers here. Three runs:
#   installed  a person accepts both components; the driver chosen,
#              installed, its settings written, the other display device
#              disabled, the restart prompt answered "No" with xdotool
#   again      the same again on the same prefix: the already-exists path,
#              the same end state
#   cancelled  a fresh prefix, the driver selection cancelled: the driver
#              path ends with 0 and 1602, no message (the person chose
#              it), no restart prompt
#   second-model  a fresh prefix and a second model in the INF with the
#              same hardware ID, chosen: exactly that model is installed
#   run.sh BUILD_DIR
# shellcheck disable=SC1003  # Windows folders end in a backslash
set -uo pipefail
# shellcheck source-path=SCRIPTDIR/..
source "$(dirname "$0")/../lib/runner.sh"
e2e_start driver_completion "${1:?usage: run.sh BUILD_DIR}"
build=$BUILD

# The exit statuses setup.exe must end with, in one place.
STATUS_AFTER_RESTART_DECLINED=3010     # installed, the restart not done
STATUS_AFTER_SELECTION_CANCELLED=1602  # the user quit (the utility stays installed)

MEDIUM=$build/medium/disk
e2e_work
CD=$WORK/cd
TRANSCRIPT=$WORK/transcript.txt
RELAY=$WORK/driver-calls.log
WINDOWS=$WORK/windows.log
NOTES=$WORK/completion.log
RUN_SECONDS=120
PROMPT_TITLE="System Settings Change"
DRIVER="Sample Display Adapter"
DEVICE='HKLM\SYSTEM\CurrentControlSet\Enum\ROOT\LEGACY_WEMDISP\0000'
OTHER_ID='ROOT\LEGACY_OTHERVGA\0000'
OTHER='HKLM\SYSTEM\CurrentControlSet\Enum\ROOT\LEGACY_OTHERVGA\0000'
SERVICE='HKLM\SYSTEM\CurrentControlSet\Services\wemdisp'
DEVICE0="$SERVICE\\Device0"
MEMORY='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Memory Management'
OPENGL='HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\OpenGLDrivers'

e2e_require "$MEDIUM/setup.exe" "$MEDIUM/wemdisp.inf" "$build/bin/driver_completion.dll" \
  "$build/bin/driver_launch.exe" "$build/bin/other_display.exe"

# reg_value KEY NAME: "TYPE DATA" of a value as the prefix's own reg.exe
# (of the prefix's architecture) reports it; empty when there is none.
reg_value() {
  wine_in "$PREFIX" "$(wine_exe)" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$2 \{4\}\(REG_[A-Z_]*\) \{4\}\(.*\)$/\1 \2/p"
}

expect_value() {
  local actual
  actual=$(reg_value "$1" "$2")
  if [ "$actual" = "$3" ]; then pass "$1 $2 = $3"; else fail "$1 $2 is '$actual', not '$3'"; fi
}

expect_value_like() {
  local actual
  actual=$(reg_value "$1" "$2")
  # shellcheck disable=SC2053  # a pattern
  if [[ $actual == $3 ]]; then pass "$1 $2 = $actual"; else fail "$1 $2 is '$actual', not $3"; fi
}

# expect_not_disabled KEY: the device's ConfigFlags lack CONFIGFLAG_DISABLED (1).
expect_not_disabled() {
  local flags
  flags=$(reg_value "$1" ConfigFlags)
  if [ -z "$flags" ] || (( (${flags#REG_DWORD } & 1) == 0 )); then
    pass "$1 is not disabled (ConfigFlags '${flags#REG_DWORD }')"
  else
    fail "$1 is disabled (ConfigFlags $flags)"
  fi
}

expect_note() {
  if grep -qxF -- "$1" "$NOTES" 2>/dev/null; then pass "completion: $1"; else
    fail "the completion did not note: $1"; fi
}

expect_no_note() {
  if grep -qF -- "$1" "$NOTES" 2>/dev/null; then fail "the completion noted: $1"; else
    pass "completion, not: $1"; fi
}

expect_call() {
  if relay_calls "$RELAY" | grep -qxF -- "$1"; then pass "driver path call: $1"; else
    fail "no driver path call $1 in: $(relay_calls "$RELAY" | tr '\n' ';')"; fi
}

expect_no_call() {
  if relay_calls "$RELAY" | grep -q "^$1 "; then fail "driver path called $1"; else
    pass "driver path: no $1"; fi
}

# A prefix of its own with the completion's files, and a second display
# device driven by the service "othervga", running as far as the completion
# reports it (Wine reports no device as started).
prepare_prefix() {
  e2e_prefix "$WORK/prefix"
  mkdir -p "$PREFIX/drive_c/tests"
  cp "$build/bin/driver_completion.dll" "$build/bin/driver_launch.exe" \
    "$build/bin/other_display.exe" "$PREFIX/drive_c/tests/"
  if wine_in "$PREFIX" "$(wine_exe)" 'C:\tests\other_display.exe' "$OTHER_ID" othervga; then
    pass "a second display device $OTHER_ID of the service othervga"
  else
    fail "the second display device could not be registered"
  fi
}

# Answers the restart prompt "No" once it is shown: waits for its window,
# photographs it and presses the No button's key.
answer_restart_prompt() {
  local window="" ticks=$(( RUN_SECONDS * 10 ))
  while [ "$ticks" -gt 0 ] && [ -z "$window" ]; do
    sleep 0.1
    ticks=$(( ticks - 1 ))
    window=$(xdotool search --name "^$PROMPT_TITLE\$" 2>/dev/null | head -n 1)
  done
  [ -n "$window" ] || return 0
  sleep 0.5
  import -window root "$WORK/restart-prompt-$SCENARIO.png" 2>/dev/null || true
  echo "$window" >"$WORK/restart-prompt.window"
  xdotool windowfocus "$window" 2>/dev/null || true
  xdotool key --window "$window" n 2>/dev/null || true
  xdotool key n 2>/dev/null || true
}

# A person: Enter on each window of setup's that comes up, once: Continue on
# the custom installation screen (the proposed folder, both components), OK
# on the message that the driver was not installed.
PERSON_PRESSED=" "
person_continues() {
  local id
  for id in $(xdotool search --onlyvisible --name '^Display Adapter Setup$' 2>/dev/null); do
    # The frame covers the screen; a dialog is a smaller window.
    xdotool getwindowgeometry "$id" 2>/dev/null | grep -Eq 'Geometry: 10[0-9]{2}x7[0-9]{2}' &&
      continue
    case $PERSON_PRESSED in *" $id "*) continue ;; esac
    sleep 1
    xdotool windowfocus "$id" 2>/dev/null
    xdotool key Return
    PERSON_PRESSED+="$id "
    return
  done
}

# run SELECTION [ANSWERS]: one run with the driver selection answered
# SELECTION ("cancel" cancels it). Without ANSWERS a person accepts the
# custom installation screen (both components).
run() {
  rm -f "$NOTES" "$WORK/restart-prompt.window" "$WINDOWS"
  local answers=${2:-}
  PERSON_PRESSED=" "
  answer_restart_prompt &
  local answerer=$!
  SETUP_LAUNCH=('C:\tests\driver_launch.exe' 'C:\tests\driver_completion.dll')
  # The completion's answer to the driver selection, and where it notes what it did.
  DRIVER_SELECTION=$1
  DRIVER_COMPLETION_LOG=$(dos_path "$NOTES")
  export DRIVER_SELECTION DRIVER_COMPLETION_LOG
  if [ -n "$answers" ]; then
    run_setup "$PREFIX" "$CD" "$answers" "$TRANSCRIPT" "$RELAY" "$RUN_SECONDS" "$LOCALE"
  else
    RUN_WATCH=person_continues run_setup "$PREFIX" "$CD" "" "$TRANSCRIPT" "$RELAY" \
      "$RUN_SECONDS" "$LOCALE"
  fi
  unset DRIVER_SELECTION DRIVER_COMPLETION_LOG
  kill "$answerer" 2>/dev/null || true
  wait "$answerer" 2>/dev/null || true
  # Each run's notes and platform calls stay for a look afterwards.
  cp "$NOTES" "$WORK/completion-$SCENARIO.log" 2>/dev/null || true
  cp "$RELAY" "$WORK/driver-calls-$SCENARIO.log" 2>/dev/null || true
  echo "-- run: exit status $RUN_STATUS; completion notes $WORK/completion-$SCENARIO.log"
}

expect_driver_installed() {
  # The device, from Wine's own registration and installation.
  expect_value "$DEVICE" Class "REG_SZ Display"
  expect_value "$DEVICE" ClassGUID "REG_SZ {4D36E968-E325-11CE-BFC1-08002BE10318}"
  expect_value "$DEVICE" Service "REG_SZ wemdisp"
  expect_value "$DEVICE" DeviceDesc "REG_SZ $DRIVER"
  expect_value_like "$DEVICE" Driver 'REG_SZ {4D36E968-E325-11CE-BFC1-08002BE10318}\\[0-9][0-9][0-9][0-9]'
  # The service as [wemdisp_Service_Inst] describes it.
  expect_value "$SERVICE" Type "REG_DWORD 0x1"
  expect_value "$SERVICE" Start "REG_DWORD 0x1"
  expect_value "$SERVICE" ErrorControl "REG_DWORD 0x0"
  expect_value "$SERVICE" Group "REG_SZ Video"
  expect_value_like "$SERVICE" ImagePath 'REG_*SZ *[Ss]ystem32\\drivers\\wemdisp.sys'
  # The driver files where the INF's copy sections put them (12, 11).
  expect_copied "$MEDIUM/wemdisp.sys" 'C:\windows\system32\drivers\wemdisp.sys'
  expect_copied "$MEDIUM/wemdisp.dll" 'C:\windows\system32\wemdisp.dll'
  expect_copied "$MEDIUM/wemogl.dll" 'C:\windows\system32\wemogl.dll'
  # The program's own writes and the settings sections under Device0.
  expect_value "$DEVICE0" "Device Description" "REG_SZ $DRIVER"
  expect_value "$DEVICE0" InstalledDisplayDrivers 'REG_MULTI_SZ wemdisp'
  expect_value "$DEVICE0" VgaCompatible "REG_DWORD 0x0"
  expect_value "$DEVICE0" DefaultSettings.BitsPerPel "REG_DWORD 0x20"
  expect_value "$DEVICE0" DefaultSettings.XResolution "REG_DWORD 0x400"
  expect_value "$DEVICE0" DefaultSettings.YResolution "REG_DWORD 0x300"
  expect_value "$DEVICE0" DefaultSettings.VRefresh "REG_DWORD 0x3c"
  expect_value "$OPENGL" wemdisp "REG_SZ wemogl"
  # MaximumDeviceMemoryConfiguration 128 times 1536.
  expect_value "$MEMORY" SystemPages "REG_DWORD 0x30000"
  # The walk over the display devices: the other one disabled in all
  # hardware profiles (CONFIGFLAG_DISABLED), the new one left running.
  expect_value "$OTHER" ConfigFlags "REG_DWORD 0x1"
  expect_not_disabled "$DEVICE"
}

# What a run leaves of the driver, for comparing two runs.
driver_state() {
  local key
  for key in "$DEVICE" "$SERVICE" "$DEVICE0" "$OTHER"; do
    wine_in "$PREFIX" "$(wine_exe)" reg query "$key" 2>/dev/null | tr -d '\r'
  done
  reg_value "$MEMORY" SystemPages
  reg_value "$OPENGL" wemdisp
  (cd "$PREFIX/drive_c/windows/system32" && md5sum drivers/wemdisp.sys wemdisp.dll wemogl.dll)
}

scenario_installed() {
  prepare_prefix
  run "$DRIVER"
  expect_status "$STATUS_AFTER_RESTART_DECLINED"
  expect_no_transcript "dialog 400 shown"
  expect_note "class driver list from D:\\SETUP\\"
  expect_note "  listed $DRIVER"
  expect_note "selected $DRIVER"
  expect_call "SetupDiCreateDeviceInfoA -> 00000001"
  expect_call "SetupDiRegisterDeviceInfo -> 00000001"
  expect_note "device took the selected driver $DRIVER"
  expect_note "device installed"
  expect_note "status started SYSTEM\\CurrentControlSet\\Enum\\$OTHER_ID"
  expect_note "status started SYSTEM\\CurrentControlSet\\Enum\\ROOT\\LEGACY_WEMDISP\\0000"
  expect_no_note "status from Wine"
  expect_note "disabled in all hardware profiles SYSTEM\\CurrentControlSet\\Enum\\$OTHER_ID"
  if [ "$(grep -c '^disabled' "$NOTES")" = 1 ]; then pass "only the other device disabled"; else
    fail "disabled: $(grep '^disabled' "$NOTES" | tr '\n' ';')"; fi
  expect_driver_installed
  expect_note "restart prompt shown"
  expect_note "restart prompt answered no"
  if [ -f "$WORK/restart-prompt.window" ]; then
    pass "the restart prompt \"$PROMPT_TITLE\" was shown: $WORK/restart-prompt-$SCENARIO.png"
  else
    fail "no window \"$PROMPT_TITLE\" was seen"
  fi
  FIRST_STATE=$(driver_state)
}

scenario_again() {
  run "$DRIVER"
  expect_status "$STATUS_AFTER_RESTART_DECLINED"
  expect_call "SetupDiCreateDeviceInfoA -> 00000000"
  expect_call "SetupDiOpenDeviceInfoA -> 00000001"
  expect_no_call SetupDiRegisterDeviceInfo
  expect_note "device installed"
  expect_note "restart prompt answered no"
  # The other device is disabled already: it no longer runs.
  expect_note "status not started SYSTEM\\CurrentControlSet\\Enum\\$OTHER_ID"
  expect_no_note "disabled in all hardware profiles"
  local second
  second=$(driver_state)
  if [ -n "$FIRST_STATE" ] && [ "$FIRST_STATE" = "$second" ]; then
    pass "the second run left the driver in the same state"
  else
    fail "the driver's state changed:"$'\n'"$(diff <(echo "$FIRST_STATE") <(echo "$second"))"
  fi
}

scenario_cancelled() {
  prepare_prefix
  run cancel
  expect_status "$STATUS_AFTER_SELECTION_CANCELLED"
  expect_note "selection cancelled"
  expect_no_call SetupDiCreateDeviceInfoA
  expect_no_note "restart prompt shown"
  if [ -f "$WORK/restart-prompt.window" ]; then fail "a restart prompt was shown"; else
    pass "no restart prompt"; fi
  if reg_value "$DEVICE" Class | grep -q .; then fail "a device was created"; else
    pass "no device created"; fi
  expect_not_disabled "$OTHER"
}

# second-model: the INF offers a second model with the same hardware ID,
# its own install section and service; choosing it installs that model on
# its own device, not the first one (the device takes the set's selected
# driver). Last: it changes the staged medium's INF.
scenario_second-model() {
  local inf=$CD/SETUP/wemdisp.inf pro="Sample Display Adapter Pro"
  awk -v pro="$pro" '
    { print }
    /^%ModelName% = wemdisp,/ { printf "\"%s\" = wempro, PCI\\VEN_FFFE&DEV_0D15\r\n", pro }' \
    "$inf" >"$inf.new" && mv "$inf.new" "$inf"
  printf '%s\r\n' '[wempro]' 'CopyFiles = wemdisp.Miniport, wemdisp.Display' \
    '[wempro.Services]' 'AddService = wempro, 0x00000002, wempro_Service_Inst' \
    '[wempro_Service_Inst]' 'ServiceType = 1' 'StartType = 1' 'ErrorControl = 0' \
    'ServiceBinary = %12%\wemdisp.sys' >>"$inf"
  local before; before=$(md5sum <"$inf")
  prepare_prefix
  run "$pro"
  expect_status "$STATUS_AFTER_RESTART_DECLINED"
  expect_note "  listed $DRIVER"
  expect_note "  listed $pro"
  expect_note "selected $pro"
  expect_note "selected from a copy of the INF with the chosen model alone $pro"
  expect_note "device took the selected driver $pro"
  expect_note "device installed"
  local device='HKLM\SYSTEM\CurrentControlSet\Enum\ROOT\LEGACY_WEMPRO\0000'
  expect_value "$device" DeviceDesc "REG_SZ $pro"
  expect_value "$device" Service "REG_SZ wempro"
  expect_value 'HKLM\SYSTEM\CurrentControlSet\Services\wempro' Start "REG_DWORD 0x1"
  if reg_value "$DEVICE" Class | grep -q .; then fail "the first model's device was made"; else
    pass "no device of the first model"; fi
  if [ -e "$CD/SETUP/~chosen-model.inf" ]; then fail "the one-model copy was left on the medium"
  else pass "the one-model copy is gone"; fi
  if [ "$(md5sum <"$inf")" = "$before" ]; then pass "the medium's INF is unchanged"; else
    fail "the medium's INF changed"; fi
}

e2e_arch "$WINE_ARCH"
stage_medium "$MEDIUM" "$CD"
e2e_display 1024x768
echo "== e2e.driver_completion ($WINE_ARCH) on $DISPLAY_KIND, prefix $WORK/prefix"
for SCENARIO in installed again cancelled second-model; do
  echo "-- $SCENARIO"
  "scenario_$SCENARIO"
done
e2e_end "driver_completion ($WINE_ARCH)"
