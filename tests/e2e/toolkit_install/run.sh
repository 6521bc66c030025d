#!/bin/sh
# The install engine (MSINSSTF) under Wine, in a fresh prefix, headless:
#   1. a copy killed (SIGKILL) in the middle of a large file leaves the old
#      destination untouched and only a temporary file beside it;
#   2. a rerun removes that leftover, copies many small files and the large
#      one byte for byte with their timestamps, replaces a read-only file,
#      makes the group and its links (read back through the shell) and
#      writes every action to the transcript;
#   3. an unattended run with a missing source aborts with a positive result
#      and leaves no temporary file;
#   4. an attended run with that source missing waits in the Retry / Skip /
#      Abort box over the gauge: a screenshot of both is kept for a person to
#      look at.
#
#   tests/e2e/toolkit_install/run.sh [BUILD_DIR]     (default build/win32)
# Exit status 0 when every check held. SHOT=FILE.png keeps the screenshot,
# KEEP=1 the prefix and the logs.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=$(cd "${1:-$root/build/win32}" && pwd)
bin="$build/bin"
checker="$build/tests/e2e/e2echeck.exe"

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

wine=/usr/lib/wine/wine
work=$(mktemp -d /tmp/tk-install-e2e.XXXXXX)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
cleanup() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  if [ -n "${KEEP:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

failures=0
pass() { echo "ok   $1"; }
fail() { echo "FAIL $1"; failures=$((failures + 1)); }
check() { if eval "$2"; then pass "$1"; else fail "$1"; fi; }

"$wine" wineboot -i >/dev/null 2>&1
"$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
  >/dev/null 2>&1
# No window manager here: unmanaged windows spare Wine's 2 s wait for each
# destroyed one.
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1

# The medium: 300 small files of 0..64 KiB, a document and a tool whose
# destination names hold blanks, and one large file, large enough (1 GiB)
# that its copy takes a while to kill it in.
c="$WINEPREFIX/drive_c"
medium="$c/medium"
mkdir -p "$medium" "$c/logs"
cp "$bin/install_driver.exe" "$checker" "$bin/MSCOMSTF.dll" "$bin/MSINSSTF.dll" "$c/"
{
  printf '[Symbols]\r\nAPP_TITLE = "Engine Test"\r\n[small]\r\n'
  i=0
  while [ $i -lt 300 ]; do
    name=$(printf 'f%03d.dat' $i)
    head -c $(( (i * 7919) % 65536 )) /dev/urandom >"$medium/$name"
    printf '%s\r\n' "$name"
    i=$((i + 1))
  done
  printf 'readme.src, readme file.txt\r\ntool.bin, tool.exe\r\n'
  printf '[nested]\r\nnested.txt\r\n[large]\r\nlarge.bin\r\n'
} >"$medium/setupNT.ini"
echo nested >"$medium/nested.txt"
echo "read me" >"$medium/readme.src"
cp "$checker" "$medium/tool.bin"
head -c 1G /dev/urandom >"$medium/large.bin"
touch -d '2001-02-03 04:05:06' "$medium/f001.dat" "$medium/large.bin"

dest_win='C:\Program Files\Engine Test\'
dest="$c/Program Files/Engine Test"
big="$c/Engine Data/big"
run_driver() {  # MODE NAME [toolkit options]: output in $work/NAME.out, transcript NAME.txt
  mode=$1 name=$2
  shift 2
  code=0
  "$wine" 'C:\install_driver.exe' "$mode" 'C:\medium\setupNT.ini' 'C:\medium\' "$dest_win" \
    'C:\Engine Data\big\' /transcript "C:\\logs\\$name.txt" "$@" >"$work/$name.raw" 2>&1 ||
    code=$?
  # Both are Windows text; the checks read them with Unix line ends.
  tr -d '\r' <"$work/$name.raw" >"$work/$name.out"
  [ -f "$c/logs/$name.txt" ] && tr -d '\r' <"$c/logs/$name.txt" >"$work/$name.txt"
  return $code
}
driver_pid() {  # the Unix process of install_driver.exe in this prefix
  for p in $(pgrep -f 'install_driver.exe' || true); do
    if tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
      echo "$p"
      return
    fi
  done
}

# --- 1. killed in the middle of the large file ---------------------------
mkdir -p "$big"
head -c 1M /dev/urandom >"$work/old-large.bin"
cp "$work/old-large.bin" "$big/large.bin"
echo stale >"$big/~large.bin.tmp99999"  # a leftover of an earlier killed run
run_driver copy kill &
launcher=$!
pid=
while [ -z "$pid" ] && kill -0 "$launcher" 2>/dev/null; do
  pid=$(driver_pid)
  [ -n "$pid" ] || sleep 0.02
done
temp_size=0
while kill -0 "$pid" 2>/dev/null; do
  for temp in "$big"/~large.bin.tmp*; do
    case "$temp" in *tmp99999 | *'*') continue ;; esac
    temp_size=$(stat -c %s "$temp" 2>/dev/null || echo 0)
  done
  if [ "$temp_size" -gt 67108864 ]; then
    kill -9 "$pid"
    break
  fi
done
wait "$launcher" 2>/dev/null || true  # normalises the killed run's transcript
/usr/lib/wine/wineserver -k 2>/dev/null || true
check "killed mid-copy of the large file (temp had $temp_size bytes)" '[ "$temp_size" -gt 67108864 ]'
check "killed copy left the old destination intact" 'cmp -s "$work/old-large.bin" "$big/large.bin"'
check "killed copy left its temporary file, not a destination" \
  '[ -n "$(ls "$big" | grep -v tmp99999 | grep "^~large.bin.tmp")" ]'
grep '^folder created ' "$work/kill.txt" >"$work/folders.txt" || true
printf '%s\n' 'folder created C:\Program Files\Engine Test' \
  'folder created C:\Program Files\Engine Test\data' \
  'folder created C:\Program Files\Engine Test\data\deep' >"$work/folders.want"
check "killed run had created each missing folder, outermost first" \
  'cmp -s "$work/folders.want" "$work/folders.txt"'

# --- 2. the rerun completes ----------------------------------------------
echo old >"$dest/f002.dat"
chmod a-w "$dest/f002.dat"  # read-only in Windows terms: replaced all the same
status=0
run_driver full full || status=$?
cat "$work/full.out"
check "rerun succeeds" '[ $status -eq 0 ]'
check "rerun's copy result is 0" 'grep -qx "copy result 0" "$work/full.out"'
mismatch=0
for f in "$medium"/f*.dat; do cmp -s "$f" "$dest/$(basename "$f")" || mismatch=$((mismatch + 1)); done
check "300 small files byte-identical" '[ $mismatch -eq 0 ]'
check "read-only destination replaced" 'cmp -s "$medium/f002.dat" "$dest/f002.dat"'
check "large file byte-identical" 'cmp -s "$medium/large.bin" "$big/large.bin"'
check "renamed files copied" \
  'cmp -s "$medium/readme.src" "$dest/readme file.txt" && cmp -s "$medium/tool.bin" "$dest/tool.exe"'
check "timestamps kept" \
  '[ "$(stat -c %Y "$medium/large.bin")" = "$(stat -c %Y "$big/large.bin")" ] &&
   [ "$(stat -c %Y "$medium/f001.dat")" = "$(stat -c %Y "$dest/f001.dat")" ]'
check "no temporary file left, the stale ones removed" \
  '[ -z "$(find "$dest" "$big" -name "~*")" ]'
t="$work/full.txt"
check "nested file copied" 'cmp -s "$medium/nested.txt" "$dest/data/deep/nested.txt"'
check "transcript lists every file copied" '[ "$(grep -c "^file copied " "$t")" -eq 304 ]'
check "transcript names source and destination" \
  'grep -qxF "file copied C:\\medium\\large.bin -> C:\\Engine Data\\big\\large.bin" "$t"'
check "transcript ends the copy with its result" 'grep -qx "copy result 0" "$t"'
check "transcript lists group and items" \
  'grep -qx "group created Engine Test" "$t" && grep -qx "group shown Engine Test" "$t" &&
   grep -qxF "item created Engine Test / Engine Tool -> C:\\Program Files\\Engine Test\\tool.exe /x \"quoted arg\"" "$t" &&
   grep -qxF "item created Engine Test / Read Me -> C:\\Program Files\\Engine Test\\readme file.txt" "$t"'
check "refused names made nothing" \
  '! grep -q "Escaped\|No Such\|NUL" "$t" && [ ! -e "$c/ProgramData/Microsoft/Windows/Start Menu/Escaped" ]'

group="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Engine Test"
check "group folder holds exactly the two links" \
  '[ "$(ls "$group" | tr "\n" "|")" = "Engine Tool.lnk|Read Me.lnk|" ]'
"$wine" 'C:\e2echeck.exe' links 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Engine Test' |
  tr -d '\r' | sort >"$work/links.txt" || true
cat "$work/links.txt"
check "tool link: target, arguments, folder" \
  'grep -qxF "Engine Tool.lnk|C:\\Program Files\\Engine Test\\tool.exe|/x \"quoted arg\"|C:\\Program Files\\Engine Test" "$work/links.txt"'
check "document link: target with blanks, no arguments" \
  'grep -qxF "Read Me.lnk|C:\\Program Files\\Engine Test\\readme file.txt||C:\\Program Files\\Engine Test" "$work/links.txt"'

# --- 3. unattended, a source missing --------------------------------------
: >"$c/answers.ini"
mv "$medium/f150.dat" "$work/"
rm -f "$dest/f150.dat"
status=0
run_driver copy missing /answers 'C:\answers.ini' || status=$?
t="$work/missing.txt"
check "missing source aborts with result 1" '[ $status -eq 1 ] && grep -qx "copy result 1" "$t"'
check "missing source is named in the transcript" \
  'grep -q "^file failed C:\\\\medium\\\\f150.dat -> .*f150.dat: " "$t"'
check "abort stops before the later files" \
  '! grep -q "f151.dat" "$t" && grep -q "f149.dat" "$t"'
check "abort leaves no temporary file" '[ -z "$(find "$dest" -name "~*")" ]'

# --- 4. attended, the same source missing: the box waits for a person ------
run_driver copy attended &
launcher=$!
box=
for _ in $(seq 1 200); do
  box=$(xdotool search --name '^File Copy Error$' 2>/dev/null | head -n 1 || true)
  [ -n "$box" ] && break
  sleep 0.1
done
sleep 0.5  # let it paint
shot="${SHOT:-$work/gauge.png}"
import -window root "$shot" 2>/dev/null || true
pid=$(driver_pid)
[ -n "$pid" ] && kill -9 "$pid"
wait "$launcher" 2>/dev/null || true
/usr/lib/wine/wineserver -k 2>/dev/null || true
check "attended run asks Retry / Skip / Abort about the missing source" '[ -n "$box" ]'
echo "gauge screenshot: $shot"
if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks held"
