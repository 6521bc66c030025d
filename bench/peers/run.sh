#!/usr/bin/env bash
# Our setup against two peers doing the same job under the same Wine: an NSIS
# installer (/S) and an MSI package (msiexec /qn), built here from
# peers.nsi and peers.wxs. The job is the sample medium's utility: its files to
# the chosen folder, the Windows directory and its fonts folder, the program
# group with its three links among the common programs, the install log
# wemsetup.log with its two entries and the logon value (the driver is withheld
# from our run: the peers install none). NSIS runs twice: as makensis makes it
# by default, checking its own data before it installs ("nsis"), and with that
# check off ("nsis-nocheck").
#
# Two payloads: the sample medium, and "heavy", the sample with 1000 files of
# 4 KiB and one of 200 MB more in the chosen folder. Three modes:
#   warm     a bare X server with Wine's defaults (no window manager), in a
#            session already running: the prefix's server and services, the
#            desktop's process (explorer) and the COM service (rpcss) are up
#            before the clock starts (session.exe holds them), as in a
#            person's session, for every contestant;
#   cold     the same X server with only the prefix's server and services up:
#            whoever makes the session's first window or COM call starts the
#            desktop's process or the COM service inside its timed run, as the
#            first program after a login does;
#   desktop  a Wine virtual desktop, in a session already running as in "warm".
# Every run starts in a fresh copy of one prefix (made here from the pristine
# one, itself made when missing) and is timed from the installer's launch to
# its end; its end state is then checked (files byte for byte, the links read
# back through the shell, the log, the Run key) and the benchmark fails if any
# check fails. In each round the order of the four rotates. Ours runs with
# /quiet when setup accepts it, else answered (/answers) with its windows shown.
#
# Usage: bench/peers/run.sh [ROUNDS]     (default 5; build the win32 preset first)
# PEERS_BUILD=DIR takes setup from another win32 build folder.
# Prints the load, each one's median with its range, and per round the
# ratios of ours to each peer and to the fastest peer of that round: their
# median and range, against the targets.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cd "$root"
# shellcheck source-path=SCRIPTDIR/../..
source scripts/lib/wine.sh
# shellcheck source-path=SCRIPTDIR/../..
source tests/e2e/lib/checks.sh

rounds=${1:-5}
build=${PEERS_BUILD:-$root/build/win32}
medium=$build/medium/disk
CHECKER=$build/tests/e2e/e2echeck.exe
session=$build/bench/peers/session.exe
for file in "$medium/setup.exe" "$CHECKER" "$session"; do
  [ -f "$file" ] || { echo "bench: $file is missing; build the win32 preset first" >&2; exit 1; }
done
"$here/bootstrap"

work=$root/build/wine/bench-peers
rm -rf "$work"
mkdir -p "$work"
LOCALE=C.UTF-8 CODEPAGE=CP1252 OEM_CODEPAGE=CP437
HEAVY_SMALL=1000

# Ours is quiet when the toolkit knows the option (its command line is the toolkit's).
ours_options=()
if grep -qa '/QUIET' "$medium/MSCOMSTF.dll"; then ours_options=(/quiet); fi
ours_mode="${ours_options[*]:-answered, windows shown}"

# make_payload NAME: NAME/payload (the medium's files; for "heavy" with the
# extra files), NAME/cd (drive D:, our medium in SETUP beside the peers'
# installers and our answers) and NAME/heavy.list (the extra files' names).
make_payload() {
  local dir=$work/$1 i
  mkdir -p "$dir"
  cp -a "$medium" "$dir/payload"
  sed -i 's/^APP_INSTALL_DRIVER = .*/APP_INSTALL_DRIVER = 0/' "$dir/payload/setupNT.ini"
  : >"$dir/heavy.list"
  if [ "$1" = heavy ]; then
    for ((i = 0; i < HEAVY_SMALL; i++)); do printf 'h%04d.dat\n' "$i"; done >"$dir/heavy.list"
    echo big.bin >>"$dir/heavy.list"
    (cd "$dir/payload" && while read -r name; do head -c 4096 /dev/urandom >"$name"; done \
      < <(head -n "$HEAVY_SMALL" "$dir/heavy.list"))
    head -c 200M /dev/urandom >"$dir/payload/big.bin"
    # The extra files join the "app" section, after its own.
    awk -v list="$dir/heavy.list" '
      { print }
      /^\[app\]/ { inapp = 1; next }
      inapp && /^dispcpl\.exe/ { while ((getline name < list) > 0) print name; inapp = 0 }
    ' "$dir/payload/setupNT.ini" >"$dir/setupNT.ini"
    mv "$dir/setupNT.ini" "$dir/payload/setupNT.ini"
  fi
  mkdir -p "$dir/cd"
  cp -al "$dir/payload" "$dir/cd/SETUP"
  to_ansi <tests/e2e/answers/utility-only.ini >"$dir/cd/answers.ini"
}

# app_files NAME: the files of the "app" section of NAME's payload.
app_files() {
  printf '%s\n' "${APP_FILES[@]}"
  cat "$work/$1/heavy.list"
}

# build_peers NAME: NAME/cd/peer.exe (NSIS), NAME/cd/peer-nocheck.exe (NSIS
# without its check) and NAME/cd/peer.msi (WiX).
build_peers() {
  local dir=$work/$1 name i=0
  (
    cd "$dir"
    # makensis reads its paths from the script's folder: they are given whole.
    app_files "$1" | while read -r name; do printf 'File "%s/payload/%s"\n' "$dir" "$name"; done >app.nsh
    makensis -V1 "-DPAYLOAD=$dir/payload" "-DAPP_FILES=$dir/app.nsh" "-DOUTFILE=$dir/cd/peer.exe" \
      "$here/peers.nsi"
    makensis -V1 "-DPAYLOAD=$dir/payload" "-DAPP_FILES=$dir/app.nsh" \
      "-DOUTFILE=$dir/cd/peer-nocheck.exe" -DNO_CHECK "$here/peers.nsi"
    {
      echo '<Include>'
      app_files "$1" | while read -r name; do
        printf '<Component Id="App%d" Guid="*"><File Id="app%d" Name="%s" Source="payload/%s" KeyPath="yes"/></Component>\n' \
          "$i" "$i" "$name" "$name"
        i=$((i + 1))
      done
      echo '</Include>'
    } >app.wxi
    {
      echo '<Include>'
      for ((i = 0; i < $(app_files "$1" | wc -l); i++)); do printf '<ComponentRef Id="App%d"/>\n' "$i"; done
      echo '</Include>'
    } >refs.wxi
    cp "$here/peers.wxs" .
    wixl -a x86 -D PAYLOAD=payload -D APP_FILES=app.wxi -D APP_REFS=refs.wxi -o cd/peer.msi peers.wxs
    while read -r query; do msibuild cd/peer.msi -q "$query"; done <"$here/peers_ini.sql"
  )
}

# prepare_prefix MODE: the prefix that every run of MODE starts from a copy of.
prepare_prefix() {
  local prefix=$work/prefix-$1
  wine_clone "$root/build/wine/pristine" "$prefix"
  # A bare X server with Wine's own settings: windows are managed, as for a person.
  wine_managed "$prefix"
  if [ "$1" = desktop ]; then
    wine_in "$prefix" "$WINE" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Bench /f >/dev/null 2>&1
    wine_in "$prefix" "$WINE" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Bench /d 1024x768 \
      /f >/dev/null 2>&1
  fi
  wine_stop "$prefix"
}

# check_end_state PAYLOAD LOG: what the run left, against the job; FAILURES counts.
check_end_state() {
  local dest name
  dest=$(c_path "$PREFIX" "$PROPOSED")
  SETUP_DIR=$work/$1/payload
  # The peers write no transcript, so the status alone is looked at, for all three.
  if [ "$RUN_STATUS" = 0 ]; then pass "ended with exit status 0"; else fail "exit status $RUN_STATUS"; fi
  expect_utility_installed "$PROPOSED"
  if [ -s "$work/$1/heavy.list" ]; then
    if (cd "$SETUP_DIR" && xargs md5sum <"$work/$1/heavy.list") |
      (cd "$dest" && md5sum -c --quiet >/dev/null 2>&1); then
      pass "the $(wc -l <"$work/$1/heavy.list") extra files copied byte-identical"
    else
      fail "the extra files differ or are missing"
    fi
  fi
  # Nothing of ours or of a peer left in the user's own menu.
  for name in "$PREFIX"/drive_c/users/*/"AppData/Roaming/Microsoft/Windows/Start Menu/Programs/$GROUP"; do
    [ -e "$name" ] && fail "a group in the user's menu: ${name#"$PREFIX/"}"
  done
  return 0
}

# start_session MODE: the session the run is timed in (see the modes above);
# returns once what the mode has up before the clock is up.
start_session() {
  local mode=$1 out=$work/session.out
  SESSION_PID=""
  wine_in "$PREFIX" "$WINESERVER" -p
  wine_in "$PREFIX" "$WINE" cmd /c exit >/dev/null 2>&1 || true
  [ "$mode" = cold ] && return 0
  rm -f "$out"
  wine_in "$PREFIX" "$WINE" "$work/session.exe" >"$out" 2>&1 &
  SESSION_PID=$!
  for _ in $(seq 300); do
    grep -q '^ready' "$out" 2>/dev/null && break
    sleep 0.05
  done
  grep -q '^ready' "$out" || { echo "bench: the session did not start: $(cat "$out")" >&2; exit 1; }
  if [ "$mode" = desktop ] && ! xdotool search --name '^Bench - Wine desktop$' >/dev/null 2>&1; then
    echo "bench: the virtual desktop is not up" >&2
    exit 1
  fi
}

# run_one MODE PAYLOAD WHO: one timed run in a fresh prefix; appends the
# milliseconds to WORK/times; a failed check ends the benchmark.
run_one() {
  local mode=$1 payload=$2 who=$3 start end log=$work/$1-$2-$3.log
  PREFIX=$work/run-prefix
  wine_clone "$work/prefix-$mode" "$PREFIX"
  wine_map_drive "$PREFIX" d "$work/$payload/cd"
  start_session "$mode"
  RUN_STATUS=0
  start=$(date +%s%N)
  case $who in
    ours) (cd "$work/$payload/cd/SETUP" && wine_in "$PREFIX" timeout 600 "$WINE" 'D:\SETUP\setup.exe' \
      "${ours_options[@]}" /answers 'D:\answers.ini') >/dev/null 2>&1 || RUN_STATUS=$? ;;
    nsis) wine_in "$PREFIX" timeout 600 "$WINE" 'D:\peer.exe' /S >/dev/null 2>&1 || RUN_STATUS=$? ;;
    nsis-nocheck) wine_in "$PREFIX" timeout 600 "$WINE" 'D:\peer-nocheck.exe' /S >/dev/null 2>&1 ||
      RUN_STATUS=$? ;;
    msi) wine_in "$PREFIX" timeout 600 "$WINE" msiexec /i 'D:\peer.msi' /qn >/dev/null 2>&1 ||
      RUN_STATUS=$? ;;
  esac
  end=$(date +%s%N)
  FAILURES=0
  check_end_state "$payload" >>"$log"
  wine_stop "$PREFIX"
  [ -z "$SESSION_PID" ] || wait "$SESSION_PID" || true  # ended with the prefix
  if [ "$FAILURES" -ne 0 ]; then
    grep FAIL "$log" >&2
    echo "bench: the $who run ($mode, $payload) did not do the job; see $log" >&2
    exit 1
  fi
  echo "$mode $payload $round $who $(( (end - start) / 1000000 ))" >>"$work/times"
  rm -rf "$PREFIX"
}

load() { cut -d' ' -f1-3 /proc/loadavg; }

echo "== bench/peers: $rounds rounds, ours: $ours_mode; $(nproc) cores, load $(load)"
for payload in sample heavy; do
  make_payload "$payload"
  build_peers "$payload" >/dev/null
done
cp "$session" "$work/"
wine_pristine "$root/build/wine/pristine"
for mode in warm cold desktop; do prepare_prefix "$mode"; done
trap 'wine_stop "$work/run-prefix"; display_stop' EXIT
DISPLAY_HEADLESS=1 display_start 1024x768

order=(ours nsis nsis-nocheck msi)
for mode in warm cold desktop; do
  for payload in sample heavy; do
    # One uncounted run of each first: the file cache then holds the payload for all.
    for round in 0 $(seq "$rounds"); do
      for ((k = 0; k < ${#order[@]}; k++)); do
        run_one "$mode" "$payload" "${order[$(( (round + k) % ${#order[@]} ))]}"
      done
    done
    echo "-- $mode $payload done, load $(load)"
  done
done

# The table: medians and ranges of the times, and of the ratios of each round.
awk -v rounds="$rounds" -f "$here/table.awk" "$work/times"
echo "== load at the end $(load); every run's end state checked; times in $work/times"
