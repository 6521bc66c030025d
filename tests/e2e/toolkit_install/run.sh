#!/usr/bin/env bash
# The install engine (MSINSSTF) under Wine, in a fresh prefix, headless:
#   1. a copy killed (SIGKILL) in the middle of a large file leaves the old
#      destination untouched and only a temporary file in the folder's
#      staging folder, after removing the leftovers of an earlier killed run;
#   2. a rerun removes those leftovers but never through a file link planted
#      under a leftover's name (its target stays byte-identical), copies many
#      small files and the large one byte for byte with their timestamps,
#      replaces a read-only file,
#      makes the group and its links (read back through the shell; the
#      common group's, though the user has a group of that name too) and
#      writes every action to the transcript;
#   3. an unattended run with a missing source aborts with a positive result
#      and leaves no temporary file;
#   4. attended runs where a person (xdotool) answers the Retry / Ignore /
#      Abort box over the gauge: Retry once the missing source is back copies
#      it; Ignore on a destination that cannot be replaced skips that file and
#      the copy goes on (result 0); Abort stops the copy with result 1. The
#      box is photographed;
#   5. the gauge's Cancel, answered Yes, in the middle of the large file: result
#      48, the old destination and the files copied so far stay, no temporary
#      file is left.
#
#   tests/e2e/toolkit_install/run.sh [BUILD_DIR]     (default build/win32)
# Exit status 0 when every check held. The logs and the screenshots stay in
# BUILD_DIR/tests/e2e/work/toolkit_install; KEEP=1 keeps the prefix too.
# shellcheck disable=SC1003  # Windows folders end in a backslash
set -uo pipefail
# shellcheck source-path=SCRIPTDIR/..
source "$(dirname "$0")/../lib/runner.sh"
e2e_start toolkit_install "${1:-}"
bin=$BUILD/bin
checker=$BUILD/tests/e2e/e2echeck.exe
e2e_require "$bin/install_driver.exe" "$bin/MSCOMSTF.dll" "$bin/MSINSSTF.dll" "$checker"
e2e_work
e2e_prefix "$WORK/prefix"
e2e_display 1024x768
cleanup() {
  e2e_cleanup
  # The medium and its copies are a few GiB.
  if [ -n "${KEEP:-}" ]; then echo "kept $PREFIX"; else rm -rf "$PREFIX"; fi
}
trap cleanup EXIT

# The medium: 300 small files of 0..64 KiB, a document and a tool whose
# destination names hold blanks, and one large file, large enough (1 GiB)
# that its copy takes a while to kill it in, with three small files after it
# in its folder (so that its temporary file is made in a staging folder).
c=$PREFIX/drive_c
medium=$c/medium
mkdir -p "$medium" "$c/logs"
cp "$bin/install_driver.exe" "$checker" "$bin/MSCOMSTF.dll" "$bin/MSINSSTF.dll" "$c/"
{
  printf '[Symbols]\r\nAPP_TITLE = "Engine Test"\r\n[small]\r\n'
  for (( i = 0; i < 300; i++ )); do
    name=$(printf 'f%03d.dat' "$i")
    head -c $(( (i * 7919) % 65536 )) /dev/urandom >"$medium/$name"
    printf '%s\r\n' "$name"
  done
  printf 'readme.src, readme file.txt\r\ntool.bin, tool.exe\r\n'
  printf '[nested]\r\nnested.txt\r\n[large]\r\nlarge.bin\r\n'
  printf 'after%d.dat\r\n' 1 2 3
} >"$medium/setupNT.ini"
echo nested >"$medium/nested.txt"
for i in 1 2 3; do echo "after $i" >"$medium/after$i.dat"; done
echo "read me" >"$medium/readme.src"
cp "$checker" "$medium/tool.bin"
head -c 1G /dev/urandom >"$medium/large.bin"
touch -d '2001-02-03 04:05:06' "$medium/f001.dat" "$medium/large.bin"

dest_win='C:\Program Files\Engine Test\'
dest=$c/Program\ Files/Engine\ Test
big=$c/Engine\ Data/big

# run_driver MODE NAME [toolkit options]: output in $WORK/NAME.out, transcript
# $WORK/NAME.txt (both with Unix line ends); the status is the driver's.
run_driver() {
  local mode=$1 name=$2 code=0
  shift 2
  rm -f "$c/logs/$name.txt"
  wine_in "$PREFIX" "$WINE" 'C:\install_driver.exe' "$mode" 'C:\medium\setupNT.ini' 'C:\medium\' \
    "$dest_win" 'C:\Engine Data\big\' /transcript "C:\\logs\\$name.txt" "$@" \
    >"$WORK/$name.raw" 2>&1 || code=$?
  tr -d '\r' <"$WORK/$name.raw" >"$WORK/$name.out"
  if [ -f "$c/logs/$name.txt" ]; then tr -d '\r' <"$c/logs/$name.txt" >"$WORK/$name.txt"; else
    : >"$WORK/$name.txt"; fi
  return "$code"
}

# driver_pid: the Unix process of install_driver.exe in this prefix.
driver_pid() {
  local p
  for p in $(pgrep -f 'install_driver.exe' || true); do
    if tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$PREFIX"; then
      echo "$p"
      return
    fi
  done
}

# temp_bytes DIR NAME: the size of the temporary copy of NAME in DIR, beside
# it or in a staging folder (not the stale ones planted there), 0 while there
# is none.
temp_bytes() {
  local temp size=0
  for temp in "$1/~$2.tmp"* "$1/~setup"*.tmp/"$2"; do
    case $temp in *99999* | *'*'*) continue ;; esac
    size=$(stat -c %s "$temp" 2>/dev/null || echo 0)
  done
  echo "$size"
}

# The checks' conditions.
same() { cmp -s "$1" "$2"; }
has_line() { grep -qxF -- "$2" "$1"; }
lacks() { ! grep -q -- "$2" "$1"; }
no_temp_files() { [ -z "$(find "$@" -name '~*')" ]; }
more_than() { [ "$1" -gt "$2" ]; }
is() { [ "$1" = "$2" ]; }
same_time() { [ "$(stat -c %Y "$1")" = "$(stat -c %Y "$2")" ]; }

# --- 1. killed in the middle of the large file ---------------------------
mkdir -p "$big"
head -c 1M /dev/urandom >"$WORK/old-large.bin"
cp "$WORK/old-large.bin" "$big/large.bin"
# Leftovers of an earlier killed run: a temporary file beside the large
# file, and a staging folder with a temporary file in it.
echo stale >"$big/~large.bin.tmp99999"
mkdir -p "$big/~setup99999.tmp"
echo stale >"$big/~setup99999.tmp/after1.dat"
# And a link of a staging folder's name to a folder of someone else's.
mkdir -p "$WORK/elsewhere"
echo keep >"$WORK/elsewhere/after1.dat"
ln -sfn "$WORK/elsewhere" "$big/~setup99998.tmp"
run_driver copy kill &
launcher=$!
pid=
while [ -z "$pid" ] && kill -0 "$launcher" 2>/dev/null; do
  pid=$(driver_pid)
  [ -n "$pid" ] || sleep 0.02
done
temp_size=0
while [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; do
  temp_size=$(temp_bytes "$big" large.bin)
  if [ "$temp_size" -gt 67108864 ]; then
    kill -9 "$pid"
    break
  fi
done
wait "$launcher" 2>/dev/null  # normalises the killed run's transcript
wine_stop "$PREFIX"
check "killed mid-copy of the large file (temp had $temp_size bytes)" more_than "$temp_size" 67108864
check "killed copy left the old destination intact" same "$WORK/old-large.bin" "$big/large.bin"
check "killed copy left its temporary file, not a destination" \
  more_than "$(temp_bytes "$big" large.bin)" 0
check "killed copy's temporary file is in its staging folder" \
  is "$(find "$big" -path '*/~setup*.tmp/large.bin' ! -path '*99999*' | wc -l)" 1
check "killed copy had removed the staging folder an earlier run left" test ! -e "$big/~setup99999.tmp"
check "a link named like a staging folder: what it points at is untouched" \
  same "$WORK/elsewhere/after1.dat" <(echo keep)
rm "$big/~setup99998.tmp"  # left alone, as it should be; out of the later checks' way
grep '^folder created ' "$WORK/kill.txt" >"$WORK/folders.txt"
printf '%s\n' 'folder created C:\Program Files\Engine Test' \
  'folder created C:\Program Files\Engine Test\data' \
  'folder created C:\Program Files\Engine Test\data\deep' >"$WORK/folders.want"
check "killed run had created each missing folder, outermost first" \
  same "$WORK/folders.want" "$WORK/folders.txt"

# --- 2. the rerun completes ----------------------------------------------
echo old >"$dest/f002.dat"
chmod a-w "$dest/f002.dat"  # read-only in Windows terms: replaced all the same
# File links planted under leftovers' names, to files of the system: a
# temporary file of f003.dat beside it, and a file in a stale staging folder
# (with a plain stale file beside it, which goes).
sys32=$c/windows/system32
head -c 4096 /dev/urandom >"$WORK/target-a.dll"
head -c 4096 /dev/urandom >"$WORK/target-b.dll"
cp "$WORK/target-a.dll" "$sys32/e2e-target-a.dll"
cp "$WORK/target-b.dll" "$sys32/e2e-target-b.dll"
ln -s "$sys32/e2e-target-a.dll" "$dest/~f003.dat.tmp77"
mkdir -p "$dest/~setup99.tmp"
ln -s "$sys32/e2e-target-b.dll" "$dest/~setup99.tmp/x.dll"
echo stale >"$dest/~setup99.tmp/f004.dat"
# A group of the same name in the user's own Programs folder: the items go
# to the common group all the same.
user_group=$(find "$c/users" -mindepth 1 -maxdepth 1 ! -name Public | head -n 1)
user_group+="/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Engine Test"
mkdir -p "$user_group"
status=0
run_driver full full || status=$?
cat "$WORK/full.out"
check "rerun succeeds" is "$status" 0
check "rerun's copy result is 0" has_line "$WORK/full.out" "copy result 0"
check "a file link named like a temporary file: its target is byte-identical" \
  same "$WORK/target-a.dll" "$sys32/e2e-target-a.dll"
check "a file link in a stale staging folder: its target is byte-identical" \
  same "$WORK/target-b.dll" "$sys32/e2e-target-b.dll"
check "the links themselves are left alone" test -L "$dest/~f003.dat.tmp77" -a -L "$dest/~setup99.tmp/x.dll"
check "the plain stale file beside the link went" test ! -e "$dest/~setup99.tmp/f004.dat"
rm -r "$dest/~f003.dat.tmp77" "$dest/~setup99.tmp"  # out of the later checks' way
mismatch=0
for f in "$medium"/f*.dat; do same "$f" "$dest/$(basename "$f")" || mismatch=$(( mismatch + 1 )); done
check "300 small files byte-identical" is "$mismatch" 0
check "read-only destination replaced" same "$medium/f002.dat" "$dest/f002.dat"
check "large file byte-identical" same "$medium/large.bin" "$big/large.bin"
check "the files after the large one copied" same "$medium/after3.dat" "$big/after3.dat"
check "renamed document copied" same "$medium/readme.src" "$dest/readme file.txt"
check "renamed tool copied" same "$medium/tool.bin" "$dest/tool.exe"
check "timestamps kept: the large file" same_time "$medium/large.bin" "$big/large.bin"
check "timestamps kept: a small file" same_time "$medium/f001.dat" "$dest/f001.dat"
check "no temporary file left, the stale ones removed" no_temp_files "$dest" "$big"
t=$WORK/full.txt
check "nested file copied" same "$medium/nested.txt" "$dest/data/deep/nested.txt"
check "transcript lists every file copied" is "$(grep -c '^file copied ' "$t")" 307
check "transcript names source and destination" \
  has_line "$t" 'file copied C:\medium\large.bin -> C:\Engine Data\big\large.bin'
check "transcript ends the copy with its result" has_line "$t" "copy result 0"
check "transcript: group created" has_line "$t" "group created Engine Test"
check "transcript: group shown" has_line "$t" "group shown Engine Test"
check "transcript: tool item" has_line "$t" \
  'item created Engine Test / Engine Tool -> C:\Program Files\Engine Test\tool.exe /x "quoted arg"'
check "transcript: document item" has_line "$t" \
  'item created Engine Test / Read Me -> C:\Program Files\Engine Test\readme file.txt'
check "refused names are not in the transcript" lacks "$t" 'Escaped\|No Such\|NUL'
check "refused names made nothing" is "$(find "$c/ProgramData" -name 'Escaped*' | wc -l)" 0

group="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Engine Test"
check "group folder holds exactly the two links" \
  is "$(cd "$group" && printf '%s|' *)" "Engine Tool.lnk|Read Me.lnk|"
check "the user's group of that name got no item" is "$(find "$user_group" -type f | wc -l)" 0
wine_in "$PREFIX" "$WINE" 'C:\e2echeck.exe' links \
  'C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Engine Test' | tr -d '\r' | sort \
  >"$WORK/links.txt"
cat "$WORK/links.txt"
check "tool link: target, arguments, folder" has_line "$WORK/links.txt" \
  'Engine Tool.lnk|C:\Program Files\Engine Test\tool.exe|/x "quoted arg"|C:\Program Files\Engine Test'
check "document link: target with blanks, no arguments" has_line "$WORK/links.txt" \
  'Read Me.lnk|C:\Program Files\Engine Test\readme file.txt||C:\Program Files\Engine Test'

# --- 3. unattended, a source missing --------------------------------------
: >"$c/answers.ini"
mv "$medium/f150.dat" "$WORK/"
rm -f "$dest/f150.dat"
status=0
run_driver copy missing /answers 'C:\answers.ini' || status=$?
t=$WORK/missing.txt
check "missing source aborts with status 1" is "$status" 1
check "missing source aborts with copy result 1" has_line "$t" "copy result 1"
check "missing source is named in the transcript" \
  grep -q '^file failed C:\\medium\\f150.dat -> .*f150.dat: ' "$t"
check "abort stops before the later files" lacks "$t" "f151.dat"
check "the files before it were copied" grep -q "f149.dat" "$t"
check "abort leaves no temporary file" no_temp_files "$dest"

# --- 4. attended: a person answers the box about a failed file ------------
BOX_TITLE='File Copy Error'
# shown TITLE: the first visible window titled TITLE, empty when none.
shown() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }

# answer TITLE KEY [SHOT]: waits (20 s at most) for the window TITLE, takes a
# screenshot to SHOT when given, presses KEY on it and waits for it to close.
# Fails when no such window came or it stayed.
answer() {
  local id="" tries
  for (( tries = 0; tries < 200 && ${#id} == 0; tries++ )); do
    id=$(shown "$1")
    [ -n "$id" ] || sleep 0.1
  done
  [ -n "$id" ] || return 1
  sleep 0.5  # let it paint
  [ -n "${3:-}" ] && import -window root "$3"
  xdotool windowfocus "$id" 2>/dev/null
  xdotool key "$2"
  for (( tries = 0; tries < 100; tries++ )); do
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | grep -qx "$id" || return 0
    sleep 0.1
  done
  return 1
}

# attended MODE NAME: starts the driver in MODE with nobody's answers; LAUNCHER
# is its launcher. attended_end: its status in STATUS.
attended() {
  run_driver "$1" "$2" &
  LAUNCHER=$!
}
attended_end() {
  STATUS=0
  wait "$LAUNCHER" || STATUS=$?
  wine_stop "$PREFIX"
}

# 4a. Retry once the source is back; Ignore on a destination that cannot be
# replaced (a folder of the file's name stands there).
rm -rf "$dest"
mkdir -p "$dest/f200.dat"
attended small retry-ignore
answer "$BOX_TITLE" r  # the source still missing: asked again
retried_missing=$?
mv "$WORK/f150.dat" "$medium/"
answer "$BOX_TITLE" r
retried=$?
answer "$BOX_TITLE" i "$WORK/blocked-box.png"
ignored=$?
attended_end
t=$WORK/retry-ignore.txt
cat "$WORK/retry-ignore.out"
check "Retry with the source still missing asks again" is "$retried_missing" 0
check "Retry and Ignore were answered on the box" is "$retried$ignored" 00
check "Retry and Ignore: status 0, copy result 0" is "$STATUS" 0
check "Retry and Ignore: transcript ends with copy result 0" has_line "$t" "copy result 0"
check "f150.dat failed twice, then was copied" \
  is "$(grep -c '^file failed C:\\medium\\f150.dat -> ' "$t")|$(grep -c '^file copied C:\\medium\\f150.dat -> ' "$t")" "2|1"
check "Retry copied the file once the source was back" same "$medium/f150.dat" "$dest/f150.dat"
check "the blocked destination failed once" \
  is "$(grep -c '^file failed C:\\medium\\f200.dat -> ' "$t")" 1
check "Ignore skipped the blocked destination" \
  has_line "$t" 'file skipped C:\medium\f200.dat -> C:\Program Files\Engine Test\f200.dat'
check "the skipped destination is left as it was" test -d "$dest/f200.dat"
check "the copy went on after Ignore" same "$medium/f299.dat" "$dest/f299.dat"
check "the files after it copied too" same "$medium/readme.src" "$dest/readme file.txt"
check "Retry and Ignore: no temporary file left" no_temp_files "$dest"
check "Retry and Ignore: every other file copied" is "$(grep -c '^file copied ' "$t")" 301

# 4b. Abort: the copy stops at the file, with result 1.
rm -rf "$dest"
mv "$medium/f150.dat" "$WORK/"
attended small abort
shot=${SHOT:-$WORK/copy-error-box.png}
answer "$BOX_TITLE" a "$shot"
aborted=$?
attended_end
t=$WORK/abort.txt
echo "box screenshot: $shot"
check "attended run asks Retry / Ignore / Abort about the missing source" is "$aborted" 0
check "Abort: status 1" is "$STATUS" 1
check "Abort: transcript ends with copy result 1" has_line "$t" "copy result 1"
check "Abort: nothing skipped" lacks "$t" "^file skipped"
check "Abort: the files before it stay" same "$medium/f149.dat" "$dest/f149.dat"
check "Abort: the failed file is not there" test ! -e "$dest/f150.dat"
check "Abort: no later file copied" test ! -e "$dest/f151.dat"
check "Abort: no temporary file left" no_temp_files "$dest"
mv "$WORK/f150.dat" "$medium/"

# --- 5. the gauge's Cancel during the large file: result 48 ---------------
GAUGE_TITLE='Copying Files'
rm -rf "$dest"
cp "$WORK/old-large.bin" "$big/large.bin"
attended copy cancel
temp_size=0 box=""
for (( tries = 0; tries < 600; tries++ )); do
  temp_size=$(temp_bytes "$big" large.bin)
  [ "$temp_size" -gt 67108864 ] && break
  sleep 0.05
done
# The gauge has the keyboard: Escape asks whether to stop copying. A key
# pressed before the frame has the focus is lost, so it is pressed again
# (every 2 s, while the large file is still being copied) until the box asks.
for (( tries = 0; tries < 10 && ${#box} == 0; tries++ )); do
  xdotool search --onlyvisible --name '^Engine Test Frame$' 2>/dev/null | head -n 1 |
    xargs -r xdotool windowfocus 2>/dev/null
  xdotool key Escape
  for (( polls = 0; polls < 20 && ${#box} == 0; polls++ )); do
    box=$(shown "$GAUGE_TITLE")
    [ -n "$box" ] || sleep 0.1
  done
done
echo "Escape pressed $tries times"
if [ -z "$box" ]; then
  # What had the keyboard, and what was on the screen, when no question came.
  echo "no question: focus on $(xdotool getwindowfocus getwindowname 2>&1 | tr '\n' ' ')"
  echo "visible windows: $(xdotool search --onlyvisible --name '.' 2>/dev/null |
    while read -r w; do printf '[%s] ' "$(xdotool getwindowname "$w" 2>/dev/null)"; done)"
  import -window root "$WORK/cancel-no-question.png" 2>/dev/null &&
    echo "screen: $WORK/cancel-no-question.png"
fi
answer "$GAUGE_TITLE" y "$WORK/cancel-box.png"
cancelled=$?
attended_end
t=$WORK/cancel.txt
check "the gauge's Cancel asked, and Yes was answered (temp had $temp_size bytes)" is "$cancelled" 0
check "Cancel: status 48" is "$STATUS" 48
check "Cancel: transcript ends with copy result 48" has_line "$t" "copy result 48"
check "Cancel: the files copied before it stay" same "$medium/f299.dat" "$dest/f299.dat"
check "Cancel: the old destination of the large file is intact" same "$WORK/old-large.bin" "$big/large.bin"
check "Cancel: no temporary file left" no_temp_files "$dest" "$big"
check "Cancel: the large file was not counted as copied" lacks "$t" 'file copied C:\\medium\\large.bin'

e2e_end toolkit_install
