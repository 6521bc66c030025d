# shellcheck shell=bash
# Shared by run.sh and screenshots.sh (sourced): a fresh Wine prefix cloned
# from the suite's pristine one, a display, and one dialog of mscuistf.dll
# shown by dialog_preview.exe inside a Wine virtual desktop (which draws the
# title bars), driven with xdotool.
#
# BUILD is the build folder (default build/win32); E2E_WINE_DIR holds the
# pristine prefix (default build/wine).

# shellcheck source-path=SCRIPTDIR/..
source "$(dirname "${BASH_SOURCE[0]}")/../lib/runner.sh"
e2e_start dialogs "${BUILD:-}"
PREVIEW=$BUILD/dialog-preview
DESKTOP_SIZE=1024x768

mkdir -p "$E2E_WINE_DIR"
# Beside the pristine prefix, whose system folders the clone hard-links.
WORK=$(mktemp -d "$E2E_WINE_DIR/dialogs.XXXXXX")
PREFIX=$WORK/prefix

dialogs_cleanup() {
  e2e_cleanup
  rm -rf "$WORK"
}
trap dialogs_cleanup EXIT

# w COMMAND...: runs a command in our prefix.
w() { wine_in "$PREFIX" "$@"; }

# Our prefix, with Wine's own fonts (Tahoma, Marlett) when the fonts-wine
# package is there, so the dialogs look as they do on Windows. Its wineserver
# stays up between the dialogs.
ensure_prefix() {
  [ -f "$PREVIEW/dialog_preview.exe" ] || e2e_die "no $PREVIEW: build the win32 preset first"
  e2e_arch win32 >/dev/null
  e2e_prefix "$WORK/prefix"
  if compgen -G "/usr/share/wine/fonts/*.ttf" >/dev/null; then
    cp /usr/share/wine/fonts/*.ttf "$PREFIX/drive_c/windows/Fonts/"
  fi
  w "$WINESERVER" -p
}

# The screen's resolution in dots per inch (96 or 120), from the next start of
# the prefix's wineserver on, which then stays up between the dialogs.
set_dpi() {
  w "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f \
    >/dev/null 2>&1
  wine_stop "$PREFIX"
  w "$WINESERVER" -p
}

# wait_for FILE PATTERN: until a line of FILE matches (or the preview ended).
wait_for() {
  for _ in $(seq 300); do
    grep -q -- "$2" "$1" 2>/dev/null && return 0
    grep -q -E '^(error|timeout)' "$1" 2>/dev/null && break
    sleep 0.1
  done
  echo "--- $1" >&2
  cat "$1" >&2 2>/dev/null
  e2e_die "no '$2' in $(basename "$1")"
}

# show_dialog NAME DIALOG [ARGS...]: starts the preview; the report is
# $WORK/NAME.txt. Returns once the dialog is up and idle.
show_dialog() {
  local name=$1
  shift
  REPORT=$WORK/$name.txt
  rm -f "$REPORT"
  pushd "$PREVIEW" >/dev/null || e2e_die "no $PREVIEW"
  w "$WINE" explorer /desktop=dialogs,"$DESKTOP_SIZE" dialog_preview.exe "$(dos_path "$REPORT")" \
    "$@" >/dev/null 2>&1 &
  PREVIEW_PID=$!
  popd >/dev/null || e2e_die "popd"
  wait_for "$REPORT" '^ready'
  xdotool mousemove 5 5  # keys go to the window under the pointer
}

# keys KEY...: presses keys in the desktop; type_text TEXT types a text.
keys() { xdotool key --delay 80 "$@"; }
type_text() { xdotool type --delay 40 "$1"; }

# finish_dialog: waits for the event and for the preview's end (the
# virtual desktop closes with it).
finish_dialog() {
  wait_for "$REPORT" '^call ReportDialogEvent'
  wait "$PREVIEW_PID" || e2e_die "the preview of $(basename "$REPORT" .txt) failed"
}

# crop_window WHAT OUT.png: a screenshot of the window the report placed with
# its "WHAT x y w h" line (the latest one).
crop_window() {
  local x y w h
  read -r x y w h < <(grep "^$1 " "$REPORT" | tail -1 | cut -d' ' -f2-)
  [ -n "$h" ] || e2e_die "no place for $1 in $(basename "$REPORT")"
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$2"
}

# check_layout WHAT: the window the report placed with its latest "WHAT"
# block has every visible control inside its client area, every text fitting
# its control, and no two controls overlapping (the group box holds its boxes).
check_layout() {
  awk -v what="$1" -v file="$(basename "$REPORT")" '
    $1 == what { inside = 1; n = 0; delete id; next }
    inside && $1 == "client" { split($2, c, ","); next }
    inside && ($1 == "ready" || $1 == "help-ready") { inside = 0; next }
    inside && $1 == "control" {
      if ($5 != "visible=1") next
      n++; id[n] = $2
      split(substr($8, 6), r, ","); x0[n] = r[1]; y0[n] = r[2]; x1[n] = r[3]; y1[n] = r[4]
      fits[n] = $7
    }
    END {
      bad = 0
      for (i = 1; i <= n; i++) {
        if (fits[i] != "fits=1") { print file ": text does not fit control " id[i]; bad = 1 }
        if (x0[i] < c[1] || y0[i] < c[2] || x1[i] > c[3] || y1[i] > c[4]) {
          print file ": control " id[i] " reaches outside the window"; bad = 1
        }
        for (j = i + 1; j <= n; j++) {
          if (x0[i] >= x1[j] || x0[j] >= x1[i] || y0[i] >= y1[j] || y0[j] >= y1[i]) continue
          if (id[i] == 1023 || id[j] == 1023) continue  # the Components group box
          print file ": controls " id[i] " and " id[j] " overlap"; bad = 1
        }
      }
      if (n == 0) { print file ": no controls for " what; bad = 1 }
      exit bad
    }' "$REPORT" || e2e_die "layout of $(basename "$REPORT") is wrong"
}
