#!/usr/bin/env bash
# Planted DLLs: copies of a DLL that leaves a mark when loaded are put beside
# setup.exe on the medium, named after the system DLLs that the program, its
# toolkit and Wine load. A full unattended run (both components) must leave no
# mark, and Wine's load trace must show every DLL of the run from the system
# folder, but for the medium's own six files. For the win32 build in a 32-bit
# prefix and for the win64 build in a 64-bit one.
# Usage: run.sh BUILD-DIR (the win32 build; the win64 one is its sibling)
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/..
source "$(dirname "$0")/../lib/runner.sh"
e2e_start dll_loading "$1"
builds=$(dirname "$BUILD")

# The names the issue of planted DLLs is known for, and every system DLL that
# a clean run loads (added from its trace below).
planted_names=(version uxtheme dwmapi cryptbase msimg32 userenv shcore shlwapi propsys winmm
  profapi setupapi cfgmgr32 comctl32 shell32 ole32 oleaut32 imm32 gdi32 user32 advapi32 msvcrt
  rpcrt4 combase sechost bcrypt crypt32 rsaenh wintrust dbghelp secur32 sspicli)
# The medium's own files: the only ones that may come from its folder.
own_files="setup.exe MSCOMSTF.dll MSSHLSTF.dll MSINSSTF.dll MSUILSTF.dll mscuistf.dll"

# loaded_dlls TRACE: "path kind" (native or builtin) of every DLL that Wine's
# loader reports loading.
loaded_dlls() {
  sed -n 's/.*trace:loaddll:[a-z_]* Loaded L"\([^"]*\)" at [0-9A-Fa-f]*: \([a-z]*\).*/\1 \2/p' "$1" |
    sed 's/\\\\/\\/g' | sort -u
}

# check_trace WHAT TRACE MODE: every DLL of the run came from the system
# folder (or the side-by-side store), but the medium's own files. In the mode
# builtin-names, a Wine builtin that Wine names after a same-named file it met
# in the medium's folder is allowed (the file's own code never runs: the marks
# tell); in the mode strict it is not.
check_trace() {
  local what=$1 trace=$2 mode=$3 line path kind total=0 bad=0 named=()
  while IFS= read -r line; do
    path=${line% *} kind=${line##* }
    total=$(( total + 1 ))
    case "$path" in
      'D:\SETUP\'*)
        case " $own_files " in
          *" ${path#D:\\SETUP\\} "*) ;;
          *)
            if [ "$mode" = builtin-names ] && [ "$kind" = builtin ]; then
              named+=("${path#D:\\SETUP\\}")
            else
              fail "$what: loaded from the medium: $path ($kind)"; bad=$(( bad + 1 ))
            fi ;;
        esac ;;
      [Cc]':\windows\system32\'* | [Cc]':\windows\syswow64\'* | [Cc]':\windows\winsxs\'*) ;;
      *) fail "$what: loaded from outside the system folder: $path"; bad=$(( bad + 1 )) ;;
    esac
  done < <(loaded_dlls "$trace")
  [ "$total" -gt 0 ] || { fail "$what: the load trace is empty"; return; }
  [ "$bad" = 0 ] && pass "$what: all $total DLLs from the system folder or the medium's own files"
  [ "${#named[@]}" = 0 ] ||
    echo "note: $what: Wine's builtins named after the planted files: ${named[*]}"
}

run_arch() {
  local arch=$1 build=$builds/$1
  local mark=$build/tests/e2e/dll_loading/planted_mark.dll
  local medium=$build/medium/disk
  if [ ! -f "$medium/setup.exe" ] || [ ! -f "$mark" ]; then
    fail "$arch: $medium/setup.exe or $mark is missing: build the $arch preset"
    return
  fi
  local work=$build/tests/e2e/work/dll_loading
  e2e_arch "$arch"
  mkdir -p "$work"
  TRANSCRIPT=$work/transcript.txt RELAY=$work/clean.log
  cp "$E2E_ROOT/medium/answers/demo.ini" "$work/answers.ini"

  # A clean run: which system DLLs does a whole run load?
  e2e_prefix "$work/prefix"
  stage_medium "$medium" "$work/cd"
  RUN_SETUP_WINEDEBUG=-all,+loaddll run_setup "$PREFIX" "$work/cd" "$work/answers.ini" \
    "$TRANSCRIPT" "$RELAY" 120
  expect_status 1603  # both components: under Wine the chosen driver is not installed
  local name names=("${planted_names[@]}")
  for name in $(loaded_dlls "$RELAY" | cut -d' ' -f1 | grep -i '^C:\\windows\\system32\\' |
    sed 's/.*\\//; s/\.dll$//I' | tr '[:upper:]' '[:lower:]' | sort -u); do
    case " ${names[*]} " in *" $name "*) ;; *) names+=("$name") ;; esac
  done

  # The same run with a planted copy beside setup.exe under each of those names.
  e2e_prefix "$work/prefix"
  stage_medium "$medium" "$work/cd"
  for name in "${names[@]}"; do cp "$mark" "$work/cd/SETUP/$name.dll"; done
  mkdir -p "$PREFIX/drive_c/planted-marks"
  RELAY=$work/planted.log
  RUN_SETUP_WINEDEBUG=-all,+loaddll run_setup "$PREFIX" "$work/cd" "$work/answers.ini" \
    "$TRANSCRIPT" "$RELAY" 120
  expect_status 1603
  expect_transcript "item created Display Utility / Display Control Panel -> C:\\Program Files\\Display Utility\\dispcpl.exe"
  if [ -f "$PREFIX/drive_c/Program Files/Display Utility/dispcpl.exe" ]; then
    pass "$arch: the utility was installed"
  else
    fail "$arch: the utility was not installed"
  fi
  local marks
  marks=$(ls "$PREFIX/drive_c/planted-marks")
  if [ -z "$marks" ]; then
    pass "$arch: none of the ${#names[@]} planted DLLs was loaded"
  else
    fail "$arch: planted DLLs loaded: $(echo "$marks" | tr '\n' ' ')"
  fi
  check_trace "$arch, clean run" "$work/clean.log" strict
  check_trace "$arch, planted run" "$RELAY" builtin-names

  # A toolkit DLL missing from the medium: a failed start, not a crash.
  e2e_prefix "$work/prefix"
  stage_medium "$medium" "$work/cd"
  rm "$work/cd/SETUP/MSINSSTF.dll"
  RELAY=$work/missing.log
  RUN_SETUP_WINEDEBUG=-all,+debugstr run_setup "$PREFIX" "$work/cd" "$work/answers.ini" \
    "$TRANSCRIPT" "$RELAY" 60
  # No toolkit, so no transcript to end: the status alone (1603's low byte).
  if [ "$RUN_STATUS" = $(( 1603 % 256 )) ]; then
    pass "$arch: a missing MSINSSTF.dll ends setup with status 1603"
  else
    fail "$arch: a missing MSINSSTF.dll ended setup with status $RUN_STATUS, not 1603's 67"
  fi
  if grep -aq 'setup: MSINSSTF.dll cannot be loaded' "$RELAY"; then
    pass "$arch: a missing MSINSSTF.dll ends setup as a failed start, with its reason"
  else
    fail "$arch: a missing MSINSSTF.dll did not give its reason"
  fi
  [ ! -d "$PREFIX/drive_c/Program Files/Display Utility" ] || fail "$arch: installed without MSINSSTF.dll"
  wine_stop "$PREFIX"
}

e2e_display 1024x768
run_arch win32
run_arch win64
e2e_end dll_loading
