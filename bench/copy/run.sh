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
# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/prepare.sh"
copy_bench_prepare copy-bench
{
  printf '[Symbols]\r\nAPP_TITLE = "Copy Bench"\r\n[small]\r\n'
  for (( i = 0; i < 1000; i++ )); do
    name=$(printf 's%04d.dat' "$i")
    head -c $(( 1024 + (i * 7919) % 64512 )) /dev/urandom >"$C/medium/$name"
    printf '%s\r\n' "$name"
  done
  printf '[large]\r\nlarge.bin\r\n'
} >"$C/medium/setupNT.ini"
head -c 200M /dev/urandom >"$C/medium/large.bin"

wine_in "$PREFIX" "$(wine_exe)" 'C:\copy_bench.exe' 'C:\medium\setupNT.ini' 'C:\medium\' 'C:\out\' \
  "$rounds" small large | tr -d '\r'
