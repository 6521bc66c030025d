# shellcheck shell=bash
# Shared by scripts/demo and tests/e2e: Wine prefixes, a display, the medium on
# a drive of its own, and one run of setup.exe. Source it; it sets no options.
#
# Prefixes are 32-bit (the product is x86, NT-class), or 64-bit for the win64
# build when WINE_ARCH=win64 is set for every call on them. A pristine prefix is made
# once (wineboot) and cloned for each run: the large, read-only DLL folders are
# hard-linked, everything a run may write (registry, profile files, user
# folders) is copied, so no run can change the pristine one.

WINE=${WINE:-/usr/lib/wine/wine}
WINESERVER=${WINESERVER:-/usr/lib/wine/wineserver}
WINE64=${WINE64:-/usr/lib/wine/wine64}

# Platform calls of the driver path that a run records (Wine's relay trace), to
# tell how that path ended: where it stopped, and that no restart was offered.
WINE_RELAY_CALLS="setupapi.SetupDiClassGuidsFromNameA;setupapi.SetupDiGetClassDevsA"
WINE_RELAY_CALLS+=";setupapi.SetupDiGetDeviceInstallParamsA;setupapi.SetupDiSetDeviceInstallParamsA"
WINE_RELAY_CALLS+=";setupapi.SetupDiCallClassInstaller;setupapi.SetupDiGetSelectedDriverA"
WINE_RELAY_CALLS+=";setupapi.SetupDiCreateDeviceInfoA;setupapi.SetupDiOpenDeviceInfoA"
WINE_RELAY_CALLS+=";setupapi.SetupDiRegisterDeviceInfo;setupapi.SetupDiSetSelectedDevice"
WINE_RELAY_CALLS+=";setupapi.SetupOpenInfFileA;setupapi.SetupInstallServicesFromInfSectionA"
WINE_RELAY_CALLS+=";setupapi.SetupInstallFromInfSectionA;setupapi.SetupDiChangeState"
WINE_RELAY_CALLS+=";setupapi.SetupDiSetClassInstallParamsA;setupapi.SetupPromptReboot"

# Bumped when the pristine prefix's settings change, so old ones are remade.
WINE_PRISTINE_FORMAT=2

# wine_in PREFIX COMMAND...: runs a command in PREFIX (of the architecture
# WINE_ARCH, win32 unless set; win64 prefixes run under $WINE64), quietly, without desktop
# entries, in the locale WINE_LOCALE when set. Wine takes its ANSI code page
# from the locale's name, but converts file names and the command line with the
# system's locale, so a locale with non-ASCII text must be installed.
wine_in() {
  local prefix=$1
  shift
  local locale_env=()
  [ -n "${WINE_LOCALE:-}" ] && locale_env=("LANG=$WINE_LOCALE" "LC_ALL=$WINE_LOCALE")
  env "${locale_env[@]}" WINEPREFIX="$prefix" WINEARCH="${WINE_ARCH:-win32}" WINEDEBUG="${WINEDEBUG:--all}" \
    WINEDLLOVERRIDES=winemenubuilder.exe=d "$@"
}

# wine_exe: the launcher for programs of WINE_ARCH (win32 unless set).
wine_exe() {
  if [ "${WINE_ARCH:-win32}" = win64 ]; then echo "$WINE64"; else echo "$WINE"; fi
}

# build_arch BUILD_DIR: win64 for a build of the win64 preset, else win32.
build_arch() {
  if grep -q '^CMAKE_CXX_COMPILER[A-Z_]*:.*x86_64-w64-mingw32' "$1/CMakeCache.txt" 2>/dev/null; then
    echo win64
  else
    echo win32
  fi
}

# wine_pid PREFIX NAME: the Unix process of the Windows program NAME (a part
# of its command line, its file name say) running in PREFIX; nothing when there
# is none. The launchers before it (timeout, env) are not it: only a process of
# Wine's own loader is.
wine_pid() {
  local p
  for p in $(pgrep -f -- "$2" || true); do
    case $(readlink "/proc/$p/exe" 2>/dev/null) in */wine | */wine64 | */wine-preloader | */wine64-preloader) ;; *) continue ;; esac
    if tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$1"; then
      echo "$p"
      return
    fi
  done
}

# wine_stop PREFIX: ends the processes of that prefix (only a prefix we made).
wine_stop() {
  wine_in "$1" "$WINESERVER" -k 2>/dev/null || true
  wine_in "$1" timeout 30 "$WINESERVER" -w 2>/dev/null || true
}

wine_stamp() {
  echo "format $WINE_PRISTINE_FORMAT; $("$WINE" --version 2>/dev/null)"
}

# wine_pristine DIR: makes the pristine prefix in DIR unless it is there and
# current. Safe when several runs start at once (a lock). Prints what it did.
wine_pristine() {
  local dir=$1
  mkdir -p "$(dirname "$dir")"
  (
    flock 9
    if [ -f "$dir/.pristine" ] && [ "$(cat "$dir/.pristine")" = "$(wine_stamp)" ]; then
      exit 0
    fi
    local start=$SECONDS
    rm -rf "$dir"
    wine_in "$dir" "$(wine_exe)" wineboot -i >/dev/null 2>&1 || { echo "wineboot failed in $dir" >&2; exit 1; }
    wine_in "$dir" timeout 120 "$WINESERVER" -w
    # A crash ends the process at once with a non-zero status instead of
    # waiting for a person at the crash dialog.
    wine_in "$dir" "$(wine_exe)" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog \
      /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wine_in "$dir" "$(wine_exe)" reg add 'HKCU\Software\Wine\Debug' /v RelayInclude \
      /t REG_SZ /d "$WINE_RELAY_CALLS" /f >/dev/null 2>&1
    # Runs are headless, on an X server without a window manager: there Wine
    # waits 2 s for each managed top-level window it destroys. Unmanaged
    # windows are destroyed at once (wine_managed turns it back on).
    wine_in "$dir" "$(wine_exe)" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed \
      /t REG_SZ /d N /f >/dev/null 2>&1
    wine_stop "$dir"
    wine_stamp >"$dir/.pristine"
    echo "pristine Wine prefix made in $(( SECONDS - start )) s: $dir"
  ) 9>"$dir.lock"
}

# wine_clone PRISTINE DEST: a fresh prefix in DEST, equal to PRISTINE.
wine_clone() {
  local from=$1 to=$2
  rm -rf "$to"
  mkdir -p "$to/drive_c/windows"
  local entry
  for entry in "$from"/* "$from"/.??*; do
    [ -e "$entry" ] || continue
    [ "$(basename "$entry")" = drive_c ] && continue
    cp -a "$entry" "$to/"
  done
  for entry in "$from"/drive_c/*; do
    [ "$(basename "$entry")" = windows ] && continue
    cp -a "$entry" "$to/drive_c/"
  done
  for entry in "$from"/drive_c/windows/*; do
    case $(basename "$entry") in
      system32 | syswow64 | winsxs) cp -al "$entry" "$to/drive_c/windows/" ;;
      *) cp -a "$entry" "$to/drive_c/windows/" ;;
    esac
  done
  # dosdevices links to ../drive_c and / stay relative; nothing else points back.
}

# wine_managed PREFIX: Wine's default back in a clone, windows handed to the
# window manager, for a run on a person's display.
wine_managed() {
  wine_in "$1" "$(wine_exe)" reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f >/dev/null 2>&1 || true
}

# wine_map_drive PREFIX LETTER DIR: the drive LETTER: shows DIR.
wine_map_drive() {
  local link="$1/dosdevices/${2,,}:"
  rm -f "$link"
  ln -s "$(cd "$3" && pwd)" "$link"
}

# dos_path UNIX-PATH: the same file as seen through Wine's Z: drive.
dos_path() {
  local path
  path=$(realpath -m "$1")
  echo "Z:${path//\//\\}"
}

# c_path PREFIX 'C:\dir\file': the Unix path of a file on the prefix's C: drive.
c_path() {
  local rest=${2#[Cc]:}
  echo "$1/drive_c${rest//\\//}"
}

# display_start [SIZE]: a display for the run. Keeps a reachable $DISPLAY (a
# real one, unless DISPLAY_HEADLESS=1), else starts Xvfb of SIZE (default
# 1024x768) on a free display number.
# Sets DISPLAY and DISPLAY_KIND; display_stop ends what it started.
DISPLAY_XVFB_PID=""
# shellcheck disable=SC2034  # DISPLAY_KIND is for the caller
display_start() {
  if [ "${DISPLAY_HEADLESS:-0}" != 1 ] && [ -n "${DISPLAY:-}" ] &&
    xdotool getdisplaygeometry >/dev/null 2>&1; then
    DISPLAY_KIND="the display $DISPLAY"
    return 0
  fi
  local fifo number
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  DISPLAY_XVFB_PID=$!
  read -r -t 30 number <"$fifo" || number=""
  rm -f "$fifo"
  if [ -z "$number" ]; then
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$number"
  DISPLAY_KIND="Xvfb on $DISPLAY"
}

display_stop() {
  if [ -n "$DISPLAY_XVFB_PID" ]; then
    kill "$DISPLAY_XVFB_PID" 2>/dev/null || true
    wait "$DISPLAY_XVFB_PID" 2>/dev/null || true
    DISPLAY_XVFB_PID=""
  fi
}

# stage_medium DISK CD: puts the medium's files (the folder DISK) into CD/SETUP,
# to be shown as drive D:, so that setup runs as D:\SETUP\setup.exe.
stage_medium() {
  rm -rf "$2"
  mkdir -p "$2/SETUP"
  cp -a "$1"/. "$2/SETUP/"
}

SETUP_OPTIONS=()
# run_setup PREFIX CD ANSWERS TRANSCRIPT RELAY SECONDS [LOCALE]: runs
# D:\SETUP\setup.exe from CD unattended with ANSWERS (attended when ANSWERS is
# empty), writing TRANSCRIPT (the default transcript when TRANSCRIPT is empty),
# with the further options in the array SETUP_OPTIONS, calling the command
# RUN_WATCH (when set) every tick while it runs, and writing
# the driver path's calls to RELAY, in the locale LOCALE (its code page is the
# program's ANSI code page; C.UTF-8, code page 1252, unless given). Waits
# at most SECONDS; a run still going then is photographed (RELAY.png), ended,
# and reported as status 124. Sets RUN_STATUS to the program's exit status.
# RUN_SETUP_WINEDEBUG, when set, replaces the relay trace's Wine channels.
# SETUP_LAUNCH, when set, is an array of Windows command words put before
# setup.exe (a launcher and its arguments).
# shellcheck disable=SC2034
run_setup() {
  local prefix=$1 cd=$2 answers=$3 transcript=$4 relay=$5 seconds=$6 locale=${7:-C.UTF-8}
  wine_map_drive "$prefix" d "$cd"
  local options=("${SETUP_OPTIONS[@]}")
  if [ -n "$transcript" ]; then
    rm -f "$transcript"
    options=(/transcript "$(dos_path "$transcript")" "${options[@]}")
  fi
  [ -n "$answers" ] && options=(/answers "$(dos_path "$answers")" "${options[@]}")
  (
    cd "$cd/SETUP" &&
      WINE_LOCALE=$locale WINEDEBUG=${RUN_SETUP_WINEDEBUG:--all,+relay} \
        wine_in "$prefix" "$(wine_exe)" ${SETUP_LAUNCH[@]+"${SETUP_LAUNCH[@]}"} 'D:\SETUP\setup.exe' \
          "${options[@]}"
  ) >/dev/null 2>"$relay" &
  local pid=$! ticks=$(( seconds * 10 ))
  while [ "$ticks" -gt 0 ] && kill -0 "$pid" 2>/dev/null; do
    [ -n "${RUN_WATCH:-}" ] && "$RUN_WATCH"
    sleep 0.1
    ticks=$(( ticks - 1 ))
  done
  if kill -0 "$pid" 2>/dev/null; then
    import -window root "$relay.png" 2>/dev/null || true
    wine_stop "$prefix"
    wait "$pid" 2>/dev/null || true
    RUN_STATUS=124
  else
    RUN_STATUS=0
    wait "$pid" || RUN_STATUS=$?
  fi
  # Programs the run started (none expected) end with it.
  wine_in "$prefix" timeout 30 "$WINESERVER" -w 2>/dev/null || wine_stop "$prefix"
}

# relay_calls RELAY: the driver path's calls in order, "name -> result", one a line.
relay_calls() {
  sed -n 's/^[0-9a-f]*:Ret  setupapi\.\([A-Za-z]*\)() retval=\([0-9a-f]*\).*/\1 -> \2/p' "$1"
}
