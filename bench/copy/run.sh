#!/usr/bin/env bash
# The copy engine against a plain CopyFileA loop under Wine, in one process
# and one fresh prefix on tmpfs: 1000 small files (1..64 KiB) and one 200 MB
# file.
#   bench/copy/run.sh [BUILD_DIR] [ROUNDS]      (default build/win32, 5)
# Prints each round and, per workload, the median and range of the rounds'
# ratios engine / CopyFileA.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR/../..
source "$(dirname "$0")/../../tests/e2e/lib/runner.sh"
e2e_start bench/copy "${1:-}"
rounds=${2:-5}
bin=$BUILD/bin
e2e_require "$bin/copy_bench.exe" "$bin/MSCOMSTF.dll" "$bin/MSINSSTF.dll"

# The files on tmpfs when there is one: the disk's noise would swamp what is
# measured. The prefix stays beside the pristine one, whose system folders
# its clone hard-links; C:\medium and C:\out lead to the files.
tmp=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && tmp=/dev/shm
work=$(mktemp -d "$tmp/tk-install-bench.XXXXXX")
cleanup() {
  e2e_cleanup
  rm -rf "$work" "${PREFIX:-}"
}
trap cleanup EXIT
e2e_arch "$WINE_ARCH" >&2
e2e_prefix "$(mktemp -d "$E2E_WINE_DIR/copy-bench.XXXXXX")"
e2e_display 1024x768

c=$PREFIX/drive_c
mkdir -p "$work/medium" "$work/out"
ln -s "$work/medium" "$c/medium"
ln -s "$work/out" "$c/out"
cp "$bin/copy_bench.exe" "$bin/MSCOMSTF.dll" "$bin/MSINSSTF.dll" "$c/"
{
  printf '[Symbols]\r\nAPP_TITLE = "Copy Bench"\r\n[small]\r\n'
  for (( i = 0; i < 1000; i++ )); do
    name=$(printf 's%04d.dat' "$i")
    head -c $(( 1024 + (i * 7919) % 64512 )) /dev/urandom >"$c/medium/$name"
    printf '%s\r\n' "$name"
  done
  printf '[large]\r\nlarge.bin\r\n'
} >"$c/medium/setupNT.ini"
head -c 200M /dev/urandom >"$c/medium/large.bin"

wine_in "$PREFIX" "$(wine_exe)" 'C:\copy_bench.exe' 'C:\medium\setupNT.ini' 'C:\medium\' 'C:\out\' \
  "$rounds" small large | tr -d '\r'
