# shellcheck shell=bash
# The start every end-to-end runner shares. Source it first: it brings the Wine
# helpers (scripts/lib/wine.sh) and the checks (checks.sh), and sets:
#   E2E_ROOT      the source tree
#   E2E_WINE_DIR  where the pristine prefixes live (default build/wine)
#   LOCALE, CODEPAGE, OEM_CODEPAGE  the run's locale and code pages for the
#                 checks: C.UTF-8, 1252 and 437 unless the runner changes them
# and ends the prefix PREFIX (when set) and the display it started at exit.
# A runner with a clean-up of its own calls e2e_cleanup from it.

E2E_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
# shellcheck source-path=SCRIPTDIR/../../..
source "$E2E_ROOT/scripts/lib/wine.sh"
# shellcheck source-path=SCRIPTDIR
source "$E2E_ROOT/tests/e2e/lib/checks.sh"

E2E_WINE_DIR=${E2E_WINE_DIR:-$E2E_ROOT/build/wine}
# shellcheck disable=SC2034  # read by checks.sh
LOCALE=C.UTF-8 CODEPAGE=CP1252 OEM_CODEPAGE=CP437
E2E_START=$SECONDS

e2e_cleanup() {
  [ -d "${PREFIX:-}" ] && wine_stop "$PREFIX"
  display_stop
}
trap e2e_cleanup EXIT

# e2e_die TEXT: the runner cannot go on (a missing build, a tool that failed).
e2e_die() {
  echo "${E2E_NAME:-e2e}: $*" >&2
  exit 1
}

# e2e_start NAME [DIR]: the runner NAME (for its messages and work folder) on
# the build folder DIR (default build/win32): BUILD is DIR made absolute,
# WINE_ARCH (exported) its architecture.
e2e_start() {
  E2E_NAME=$1
  BUILD=$(cd "${2:-$E2E_ROOT/build/win32}" 2>/dev/null && pwd) || e2e_die "no build folder ${2:-}"
  WINE_ARCH=$(build_arch "$BUILD")
  export BUILD WINE_ARCH
}

# e2e_work: WORK is the runner's work folder in the build, made empty.
e2e_work() {
  WORK=$BUILD/tests/e2e/work/$E2E_NAME
  rm -rf "$WORK"
  mkdir -p "$WORK"
}

# e2e_require FILE...: each file is there, else the runner ends naming it.
e2e_require() {
  local file
  for file; do
    [ -f "$file" ] || e2e_die "no $file: build the ${WINE_ARCH:-win32} preset"
  done
}

# e2e_arch ARCH: the runs that follow use prefixes of ARCH (win32 or win64);
# PRISTINE is its pristine prefix, made when missing or out of date.
e2e_arch() {
  WINE_ARCH=$1
  export WINE_ARCH
  PRISTINE=$E2E_WINE_DIR/pristine
  [ "$WINE_ARCH" = win64 ] && PRISTINE+=-win64
  wine_pristine "$PRISTINE" || e2e_die "no pristine Wine prefix $PRISTINE"
}

# e2e_prefix DIR: PREFIX is DIR, a fresh clone of the pristine prefix of
# WINE_ARCH (made first when e2e_arch has not been called).
e2e_prefix() {
  [ -n "${PRISTINE:-}" ] || e2e_arch "${WINE_ARCH:-win32}"
  [ -d "${PREFIX:-}" ] && wine_stop "$PREFIX"
  PREFIX=$1
  wine_clone "$PRISTINE" "$PREFIX"
}

# e2e_display [SIZE]: a display of our own (Xvfb of SIZE, default 1024x768),
# unless DISPLAY_HEADLESS=0 asks for the current one: keys and mouse moves go
# to whatever is under the pointer, and runners work side by side.
e2e_display() {
  display_stop
  DISPLAY_HEADLESS=${DISPLAY_HEADLESS:-1} display_start "$@" || e2e_die "no display"
}

# e2e_end NAME: prints the failed checks and the time; the runner's status.
e2e_end() {
  echo "== e2e.$1: $FAILURES failed checks, $(( SECONDS - E2E_START )) s"
  [ "$FAILURES" -eq 0 ]
}

# A person at the screens (xdotool).
# shown_dialogs TITLE: the windows titled TITLE shown now, other than the frame.
shown_dialogs() {
  local id
  for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
    xdotool getwindowgeometry "$id" 2>/dev/null | grep -Eq 'Geometry: 10[0-9]{2}x7[0-9]{2}' ||
      echo "$id"
  done
}
# press TITLE KEY [SHOT]: when a window titled TITLE is shown, photographs the
# screen to SHOT (if given) and presses KEY on it; false while there is none.
press() {
  local id
  id=$(shown_dialogs "$1" | head -n 1)
  [ -n "$id" ] || return 1
  sleep 1  # let it settle and paint
  [ -n "${3:-}" ] && import -window root "$3"
  xdotool windowfocus "$id" 2>/dev/null
  xdotool key "$2"
}
