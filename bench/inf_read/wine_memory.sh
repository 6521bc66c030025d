#!/usr/bin/env bash
# The peak memory of setup.exe (the 32-bit process, under Wine) reading the
# largest setupNT.ini the reader takes, 64 MiB of short file lines in a
# section of their own, on an unattended run of the sample medium.
#
#   bench/inf_read/wine_memory.sh [build-dir]     (default build/win32)
#   INF_BYTES=0 bench/inf_read/wine_memory.sh      the medium's own file, for
#                                                  the process's base figure
#   INF_LINE='a\n' bench/inf_read/wine_memory.sh   lines of another form (an
#                                                  awk printf format of i)
#
# Prints the file's size, the run's outcome and the process's peak resident
# size, and that peak as a multiple of the file's size.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/win32}" && pwd)
# shellcheck source-path=SCRIPTDIR/../..
source "$root/scripts/lib/wine.sh"

work=$root/build/bench/inf-read-wine
prefix=$work/prefix
cd_dir=$work/cd
trap 'wine_stop "$prefix"; display_stop' EXIT
rm -rf "$work"
mkdir -p "$work"
wine_pristine "$root/build/wine/pristine" >/dev/null
wine_clone "$root/build/wine/pristine" "$prefix"
stage_medium "$build/medium/disk" "$cd_dir"
ini=$cd_dir/SETUP/setupNT.ini
limit=${INF_BYTES:-$(( 64 * 1024 * 1024 ))}
if [ "$limit" -gt 0 ]; then
  printf '\r\n[bulk]\r\n' >>"$ini"
  line=${INF_LINE:-'f%05d\r\n'}
  width=$(awk -v f="$line" 'BEGIN { printf f, 0 }' | wc -c)
  have=$(stat -c %s "$ini")
  awk -v n=$(( (limit - have) / width )) -v f="$line" \
    'BEGIN { for (i = 0; i < n; i++) printf f, i % 100000 }' >>"$ini"
fi
size=$(stat -c %s "$ini")
DISPLAY_HEADLESS=1 display_start 1024x768
wine_map_drive "$prefix" d "$cd_dir"
cp "$root/medium/answers/demo.ini" "$work/answers.ini"
# The server first, so that the measured process tree is setup.exe's alone.
wine_in "$prefix" "$WINESERVER" -p
(
  cd "$cd_dir/SETUP" &&
    wine_in "$prefix" /usr/bin/time -f '%M' -o "$work/peak-kb" "$WINE" 'D:\SETUP\setup.exe' \
      /answers "$(dos_path "$work/answers.ini")" /transcript "$(dos_path "$work/transcript.txt")"
) >/dev/null 2>&1 || true
wine_in "$prefix" timeout 60 "$WINESERVER" -w 2>/dev/null || true
peak_kb=$(tail -n 1 "$work/peak-kb")
echo "setupNT.ini: $size bytes"
echo "transcript: $(grep -m1 '^inf ' "$work/transcript.txt" | tr -d '\r')"
echo "setup.exe peak resident size: $peak_kb KB ($(awk -v p="$peak_kb" -v s="$size" \
  'BEGIN { printf "%.2f", p * 1024 / s }') x the file)"
