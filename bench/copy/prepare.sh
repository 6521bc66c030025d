# shellcheck shell=bash
# What bench/copy's scripts share. Source it after e2e_start (runner.sh);
# copy_bench_prepare NAME then gives:
#   WORK    a fresh folder on tmpfs when there is one (the disk's noise would
#           swamp what is measured), with medium/ and out/, which the prefix
#           sees as C:\medium and C:\out; removed at exit unless KEEP=1
#   PREFIX  a fresh prefix beside the pristine one, whose system folders its
#           clone hard-links, holding the copy program and the toolkit in C:\
#   C       its drive C:
# and a display of its own.

copy_bench_cleanup() {
  e2e_cleanup
  if [ -n "${KEEP:-}" ]; then echo "kept $WORK" >&2; else rm -rf "$WORK"; fi
  rm -rf "${PREFIX:-}"
}

copy_bench_prepare() {
  local bin=$BUILD/bin tmp=/tmp
  e2e_require "$bin/copy_bench.exe" "$bin/MSCOMSTF.dll" "$bin/MSINSSTF.dll"
  [ -d /dev/shm ] && [ -w /dev/shm ] && tmp=/dev/shm
  WORK=$(mktemp -d "$tmp/tk-$1.XXXXXX")
  trap copy_bench_cleanup EXIT
  e2e_arch "$WINE_ARCH" >&2
  e2e_prefix "$(mktemp -d "$E2E_WINE_DIR/$1.XXXXXX")"
  e2e_display 1024x768
  C=$PREFIX/drive_c
  mkdir -p "$WORK/medium" "$WORK/out"
  ln -s "$WORK/medium" "$C/medium"
  ln -s "$WORK/out" "$C/out"
  cp "$bin/copy_bench.exe" "$bin/MSCOMSTF.dll" "$bin/MSINSSTF.dll" "$C/"
}
