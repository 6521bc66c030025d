#!/bin/sh
# The copy engine against a plain CopyFileA loop under Wine, in one process
# and one fresh prefix on tmpfs: 1000 small files (1..64 KiB) and one 200 MB
# file.
#   bench/copy/run.sh [BUILD_DIR] [ROUNDS]      (default build/win32, 5)
# Prints each round and, per workload, the median and range of the rounds'
# ratios engine / CopyFileA.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=$(cd "${1:-$root/build/win32}/bin" && pwd)
rounds=${2:-5}

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

wine=/usr/lib/wine/wine
# On tmpfs when there is one: the disk's noise would swamp what is measured.
tmp=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && tmp=/dev/shm
work=$(mktemp -d "$tmp/tk-install-bench.XXXXXX")
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

"$wine" wineboot -i >/dev/null 2>&1
c="$WINEPREFIX/drive_c"
mkdir -p "$c/medium" "$c/out"
cp "$bin/copy_bench.exe" "$bin/MSCOMSTF.dll" "$bin/MSINSSTF.dll" "$c/"
{
  printf '[Symbols]\r\nAPP_TITLE = "Copy Bench"\r\n[small]\r\n'
  i=0
  while [ $i -lt 1000 ]; do
    name=$(printf 's%04d.dat' $i)
    head -c $(( 1024 + (i * 7919) % 64512 )) /dev/urandom >"$c/medium/$name"
    printf '%s\r\n' "$name"
    i=$((i + 1))
  done
  printf '[large]\r\nlarge.bin\r\n'
} >"$c/medium/setupNT.ini"
head -c 200M /dev/urandom >"$c/medium/large.bin"

"$wine" 'C:\copy_bench.exe' 'C:\medium\setupNT.ini' 'C:\medium\' 'C:\out\' "$rounds" small large |
  tr -d '\r'
