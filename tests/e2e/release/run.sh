#!/usr/bin/env bash
# The release, end to end: scripts/release --no-build on the built medium,
# then what the image really holds and does. Parts:
#   unsigned  no key: the run says the images are unsigned and none is; the
#             image's checksums hold; its root holds SETUP\ with exactly the
#             medium's files, Joliet names, read-only, the volume label and the
#             image's name carry the version; every PE file on it has a version
#             resource with the one version (read by the system under Wine),
#             the programs' manifests name the same version, and no image
#             holds a time stamp (the same source, the same bytes); released
#             again, the image is the same bytes
#   signed    a test CA, signing key and timestamp server made on the fly
#             (never in the tree): every image of the product verifies with
#             osslsigncode, timestamped; the driver package's files are left
#             as they are; a changed byte fails the verification; the
#             password was never on a command line and its file is gone;
#             Wine's WinVerifyTrust on setup.exe
#   disc      the signed image's files, read-only, as drive D:: setup
#             installs, installs again over it (the same end state), and the
#             installed-programs entry's QuietUninstallString removes it all:
#             the prefix as before
# run.sh BUILD-DIR [PART...]
# shellcheck disable=SC1003  # Windows folders end in a backslash
# shellcheck disable=SC2034  # CHECKER, SETUP_DIR and the like are read by checks.sh
set -uo pipefail
# shellcheck source-path=SCRIPTDIR/..
source "$(dirname "$0")/../lib/runner.sh"
e2e_start release "$1"
shift
PARTS=("$@")
[ ${#PARTS[@]} -gt 0 ] || PARTS=(unsigned signed disc)
e2e_work
MEDIUM=$BUILD/medium/disk
CHECKER=$BUILD/tests/e2e/e2echeck.exe
PROBE=$BUILD/tests/e2e/release/release_probe.exe
e2e_require "$MEDIUM/setup.exe" "$CHECKER" "$PROBE"

VERSION=$(head -n 1 "$E2E_ROOT/VERSION" | tr -d '[:space:]')
# The version as the resources' four numbers: 1.0 is 1.0.0.0.
FOUR=$VERSION
while [ "$(tr -cd . <<<"$FOUR" | wc -c)" -lt 3 ]; do FOUR+=.0; done
IMAGE_NAME=display-setup-$VERSION-x86
LABEL=DISPSETUP_${VERSION//./_}

# The key's secrets live outside the tree, only for this run.
SECRETS=$(mktemp -d)
chmod 700 "$SECRETS"
release_cleanup() {
  [ -n "${TIMESTAMP_PID:-}" ] && kill "$TIMESTAMP_PID" 2>/dev/null
  rm -rf "$SECRETS"
  e2e_cleanup
}
trap release_cleanup EXIT

# release OUT [signed]: scripts/release on the built medium into OUT, its
# output in OUT.log; with "signed", with the test key (make_test_key) and
# osslsigncode through a shim that notes every command line it is given.
release() {
  local status=0
  (
    unset RELEASE_SIGNING_KEY RELEASE_SIGNING_PASSWORD RELEASE_TIMESTAMP_URL RELEASE_VERIFY_CA
    if [ "${2:-}" = signed ]; then
      export RELEASE_SIGNING_KEY=$SECRETS/signer.p12 RELEASE_VERIFY_CA=$SECRETS/ca.pem \
        RELEASE_TIMESTAMP_URL=$TIMESTAMP_URL
      RELEASE_SIGNING_PASSWORD=$(cat "$SECRETS/password")
      export RELEASE_SIGNING_PASSWORD PATH=$SECRETS/bin:$PATH
    fi
    exec "$E2E_ROOT/scripts/release" --no-build --out "$1"
  ) >"$1.log" 2>&1 || status=$?
  sed 's/^/   | /' "$1.log"
  if [ "$status" = 0 ]; then pass "scripts/release ended with status 0"; else
    fail "scripts/release ended with status $status"; fi
}

# extract IMAGE DIR: the image's files in DIR, through xorriso's reader.
extract() {
  rm -rf "$2"
  xorriso -no_rc -report_about SORRY -osirrox on -indev "$1" -extract / "$2" >/dev/null 2>&1
}

# pe_files DIR: the PE images in DIR, one name a line.
pe_files() {
  local file
  for file in "$1"/*; do
    [ "$(head -c 2 "$file")" = MZ ] && basename "$file"
  done
}

# The driver package's files the sample INF names.
DRIVER_FILES=(wemdisp.sys wemdisp.dll wemogl.dll)
is_driver_file() {
  local driver
  for driver in "${DRIVER_FILES[@]}"; do [ "$1" = "$driver" ] && return 0; done
  return 1
}

# has_signature FILE: the image's certificate table (its security
# directory, where an Authenticode signature goes) is not empty.
has_signature() {
  local headers
  headers=$(i686-w64-mingw32-objdump -p "$1")
  ! grep -q '^Entry 4 00000000 00000000 Security Directory' <<<"$headers"
}

# time_stamps FILE: every time stamp the PE image holds that is not 0, one a
# line with where it is: the file header's (read from its bytes), the export
# table's, the resource tables' and the import descriptors' (a bound import's
# stamp), and a bound import directory at all.
time_stamps() {
  local offset headers
  offset=$(od -An -t u4 -j 60 -N 4 "$1" | tr -d ' ')
  od -An -t x4 -j $(( offset + 8 )) -N 4 "$1" | tr -d ' ' | sed -n 's/^0*\([^0].*\)$/file header \1/p'
  headers=$(i686-w64-mingw32-objdump -p "$1" 2>&1) || { echo "objdump cannot read it"; return; }
  awk <<<"$headers" '
    /^Time\/Date stamp/ && $3 != "0" { print "export table " $3 }
    match($0, /Time: [0-9a-f]+/) && substr($0, RSTART + 6, RLENGTH - 6) !~ /^0+$/ {
      print "resource table " substr($0, RSTART + 6, RLENGTH - 6) }
    /^ [0-9a-f]+\t[0-9a-f]+ [0-9a-f]+ [0-9a-f]+ [0-9a-f]+ [0-9a-f]+$/ && $3 !~ /^0+$/ {
      print "import descriptor " $3 }
    /^Entry b / && ($3 !~ /^0+$/ || $4 !~ /^0+$/) { print "bound import directory " $3 }'
}

probe() {
  wine_in "$PREFIX" "$WINE" "$(dos_path "$PROBE")" "$@" 2>/dev/null | tr -d '\r'
}

part_unsigned() {
  local out=$WORK/unsigned image
  image=$out/$IMAGE_NAME.iso
  release "$out"
  if grep -q "^release: UNSIGNED: no signing key given" "$out.log"; then
    pass "the run says the images are unsigned"
  else
    fail "no line saying the images are unsigned"
  fi
  [ -f "$image" ] || { fail "no image $image"; return; }
  pass "the image's name carries the version: $(basename "$image")"
  if (cd "$out" && sha256sum --quiet -c "$IMAGE_NAME.iso.sha256"); then
    pass "the image's checksum holds"
  else
    fail "the image's checksum does not hold"
  fi
  # The same commit and medium, released again: the same image, byte for byte.
  local again=$WORK/unsigned-again
  release "$again"
  if cmp -s "$image" "$again/$IMAGE_NAME.iso"; then
    pass "released again: the same image, byte for byte"
  else
    fail "released again, the image differs: $(cmp "$image" "$again/$IMAGE_NAME.iso" 2>&1 | head -n 1)"
  fi
  extract "$image" "$WORK/unsigned-disc"
  if (cd "$WORK/unsigned-disc" && sha256sum --quiet -c "$out/$IMAGE_NAME.files.sha256"); then
    pass "the checksum of each of its $(wc -l <"$out/$IMAGE_NAME.files.sha256") files holds"
  else
    fail "the files' checksums do not hold"
  fi
  local top
  top=$(find "$WORK/unsigned-disc" -mindepth 1 -maxdepth 1 -printf '%f ')
  if [ "$top" = "SETUP " ] && diff -r "$MEDIUM" "$WORK/unsigned-disc/SETUP" >/dev/null; then
    pass "the root holds SETUP\\ alone, with exactly the medium's files"
  else
    fail "the image's tree is not SETUP\\ as the medium: $top"
  fi
  local listing=$WORK/listing.txt
  xorriso -no_rc -indev "$image" -pvd_info -find / -exec lsdl -- >"$listing" 2>/dev/null
  sed 's/^/   | /' "$listing"
  if grep -qx "Volume Id    : $LABEL" "$listing"; then pass "volume label $LABEL"; else
    fail "the volume label is not $LABEL"; fi
  local writable
  writable=$(grep "^[-d]" "$listing" | grep -v '^[-d]r-[-x]r-[-x]r-[-x] ')
  if [ -z "$writable" ]; then pass "every file and folder on it is read-only"; else
    fail "writable on the image: $writable"; fi
  # The names Windows reads: the Joliet tree's.
  local joliet
  joliet=$(xorriso -no_rc -read_fs norock -indev "$image" -find /SETUP -type f 2>/dev/null |
    sed -n "s|^'/SETUP/\\(.*\\)'\$|\\1|p" | LC_ALL=C sort)
  if [ "$joliet" = "$(cd "$MEDIUM" && find . -type f -printf '%P\n' | LC_ALL=C sort)" ]; then
    pass "the Joliet names are the medium's names"
  else
    fail "the Joliet names differ: $(tr '\n' ' ' <<<"$joliet")"
  fi
  local ini_version
  ini_version=$(tr -d '\r' <"$WORK/unsigned-disc/SETUP/setupNT.ini" |
    sed -n 's/^APP_VERSION = "\(.*\)"$/\1/p')
  if [ "$ini_version" = "$VERSION" ]; then pass "setupNT.ini's APP_VERSION is $VERSION"; else
    fail "setupNT.ini's APP_VERSION is '$ini_version', VERSION says $VERSION"; fi

  # Every PE file's version resource, as the system reads it.
  local names=() name line paths=()
  mapfile -t names < <(pe_files "$WORK/unsigned-disc/SETUP")
  for name in "${names[@]}"; do paths+=("$(dos_path "$WORK/unsigned-disc/SETUP/$name")"); done
  local versions
  versions=$(probe version "${paths[@]}")
  for name in "${names[@]}"; do
    line=$(grep "^$name " <<<"$versions")
    if [ "$line" = "$name FIXED $FOUR,$FOUR STRINGS $VERSION,$VERSION" ]; then
      pass "$name: version resource $FOUR, \"$VERSION\""
    else
      fail "$name: version resource '${line#"$name "}', expected $FOUR and \"$VERSION\""
    fi
  done
  [ ${#names[@]} -ge 13 ] || fail "only ${#names[@]} PE files on the image"

  # The programs' manifests name the product by the same version; every
  # manifest on the disc does.
  local manifests
  manifests=$(probe manifest "${paths[@]}")
  for name in "${names[@]}"; do
    line=$(grep "^$name " <<<"$manifests")
    case $line in
      "$name $FOUR") pass "$name: the manifest's assembly identity is version $FOUR" ;;
      "$name none")
        if [ "$name" = setup.exe ] || [ "$name" = wemunins.exe ]; then
          fail "$name has no manifest"; fi ;;
      *) fail "$name: manifest '${line#"$name "}', expected the version $FOUR" ;;
    esac
  done

  # No link time in any image, so that the same source builds the same bytes
  # and the checksums can be made again (docs/releasing.md).
  local stamps stamped=""
  for name in "${names[@]}"; do
    stamps=$(time_stamps "$WORK/unsigned-disc/SETUP/$name")
    [ -z "$stamps" ] || stamped+=" $name (${stamps//$'\n'/, })"
  done
  if [ -z "$stamped" ]; then pass "no time stamp in any of the ${#names[@]} images, no bound import"; else
    fail "time stamps in the images:$stamped"; fi

  local signed=""
  for name in "${names[@]}"; do
    has_signature "$WORK/unsigned-disc/SETUP/$name" && signed+=" $name"
  done
  if [ -z "$signed" ]; then pass "no image on it carries a signature"; else
    fail "signed although no key was given:$signed"; fi
  local verdict
  verdict=$(probe trust "$(dos_path "$WORK/unsigned-disc/SETUP/setup.exe")")
  if [ "$verdict" = "setup.exe 0x800b0100" ]; then
    pass "WinVerifyTrust: setup.exe has no signature (TRUST_E_NOSIGNATURE)"
  else
    fail "WinVerifyTrust on the unsigned setup.exe: '$verdict'"
  fi
}

# make_test_key: a test root CA and a code-signing certificate it issued, the
# key and both certificates in a PKCS#12 file with a random password.
make_test_key() {
  local dir=$SECRETS
  (
    umask 077
    cd "$dir" || exit 1
    openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 \
      -subj "/CN=Display Setup Test Root" -addext "basicConstraints=critical,CA:TRUE" \
      -addext "keyUsage=critical,keyCertSign,cRLSign" &&
      openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr \
        -subj "/CN=Display Setup Test Signer/O=Display Adapter Software" &&
      printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >ext.cnf &&
      openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
        -extfile ext.cnf -out signer.pem &&
      openssl rand -base64 18 | tr -d '\n' >password &&
      openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile ca.pem -out signer.p12 \
        -passout file:password &&
      openssl x509 -in ca.pem -outform DER -out ca.der &&
      openssl req -newkey rsa:2048 -nodes -keyout tsa.key -out tsa.csr -subj "/CN=Display Setup Test Timestamps" &&
      printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=critical,timeStamping\n' >tsa-ext.cnf &&
      openssl x509 -req -in tsa.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
        -extfile tsa-ext.cnf -out tsa.pem &&
      printf '%s\n' '[tsa]' 'default_tsa = test' '[test]' 'serial = tsa-serial' 'signer_digest = sha256' \
        'default_policy = 1.3.6.1.4.1.1.1' 'digests = sha256' 'ess_cert_id_alg = sha256' >tsa.cnf &&
      echo 01 >tsa-serial
  ) >"$WORK/openssl.log" 2>&1
}

# start_timestamp_server: the test timestamp server on a free local port;
# TIMESTAMP_URL is its address.
TIMESTAMP_PID=""
start_timestamp_server() {
  python3 "$E2E_ROOT/tests/e2e/release/timestamp_server.py" "$SECRETS" >"$SECRETS/tsa-port" \
    2>"$WORK/timestamp-server.log" &
  TIMESTAMP_PID=$!
  local tries=50
  while [ ! -s "$SECRETS/tsa-port" ] && [ "$tries" -gt 0 ]; do sleep 0.1; tries=$(( tries - 1 )); done
  TIMESTAMP_URL=http://127.0.0.1:$(head -n 1 "$SECRETS/tsa-port")/
  [ -s "$SECRETS/tsa-port" ]
}

part_signed() {
  local out=$WORK/signed disc=$WORK/signed-disc
  make_test_key || { fail "openssl could not make the test key: $(tail -n 3 "$WORK/openssl.log")"; return; }
  pass "a test CA and signing key made in $SECRETS"
  start_timestamp_server || { fail "the test timestamp server did not start: $(cat "$WORK/timestamp-server.log")"; return; }
  pass "a test timestamp server at $TIMESTAMP_URL"
  # osslsigncode through a shim that notes every command line it is given.
  local shim=$SECRETS/bin real
  real=$(command -v osslsigncode)
  mkdir -p "$shim"
  printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\nexec "%s" "$@"\n' "$SECRETS/command-lines" "$real" \
    >"$shim/osslsigncode"
  chmod +x "$shim/osslsigncode"
  release "$out" signed
  local password
  password=$(cat "$SECRETS/password")
  [ -f "$out/$IMAGE_NAME.iso" ] || { fail "no signed image"; return; }
  if grep -q "UNSIGNED" "$out.log"; then fail "the signed run says it is unsigned"; else
    pass "the signed run does not say unsigned"; fi
  if grep -qF -- "$password" "$SECRETS/command-lines"; then
    fail "the password was on osslsigncode's command line"
  else
    pass "the password was on no command line ($(grep -c '^sign ' "$SECRETS/command-lines") signings)"
  fi
  local passfiles
  passfiles=$(sed -n 's/.* -readpass \([^ ]*\) .*/\1/p' "$SECRETS/command-lines" | sort -u)
  if [ -n "$passfiles" ] && ! ls "$passfiles" >/dev/null 2>&1; then
    pass "the password went by a file, gone after the run: $passfiles"
  else
    fail "the password file: '$passfiles'"
  fi

  extract "$out/$IMAGE_NAME.iso" "$disc"
  local name file shipped=0
  while read -r name; do
    file=$disc/SETUP/$name
    if is_driver_file "$name"; then
      if ! has_signature "$file"; then
        pass "$name (the driver package's) is left unsigned"
      else
        fail "$name, a driver package's file, was signed"
      fi
      continue
    fi
    shipped=$(( shipped + 1 ))
    if osslsigncode verify -CAfile "$SECRETS/ca.pem" -TSA-CAfile "$SECRETS/ca.pem" -in "$file" \
      >"$WORK/verify-$name.log" 2>&1 &&
      grep -q '^Message digest algorithm  : SHA256' "$WORK/verify-$name.log" &&
      grep -q '^Timestamp Server Signature verification: ok' "$WORK/verify-$name.log"; then
      pass "$name verifies: SHA-256 Authenticode by the test signer, timestamped"
    else
      fail "$name does not verify: $(grep -i 'error\|fail\|mismatch' "$WORK/verify-$name.log" | head -n 3)"
    fi
  done < <(pe_files "$disc/SETUP")
  # setup.exe, the four toolkit DLLs, mscuistf.dll, wemunins.exe and the utility's three.
  if [ "$shipped" = 10 ]; then pass "10 images of the product signed"; else
    fail "$shipped images of the product on the image, expected 10"; fi

  # One byte changed in the code of each of two images: the signature fails.
  local changed=$WORK/changed
  mkdir -p "$changed"
  for name in setup.exe MSCOMSTF.dll; do
    cp "$disc/SETUP/$name" "$changed/$name"
    chmod u+w "$changed/$name"
    local byte
    byte=$(od -An -t u1 -j 4096 -N 1 "$changed/$name" | tr -d ' ')
    printf '%b' "\\0$(printf '%03o' $(( (byte + 1) % 256 )))" |
      dd of="$changed/$name" bs=1 seek=4096 conv=notrunc 2>/dev/null
    if cmp -s "$disc/SETUP/$name" "$changed/$name"; then fail "$name: the byte did not change"; continue; fi
    if osslsigncode verify -CAfile "$SECRETS/ca.pem" -in "$changed/$name" >"$WORK/changed-$name.log" 2>&1; then
      fail "$name with a changed byte still verifies"
    elif grep -q 'MISMATCH' "$WORK/changed-$name.log"; then
      pass "$name with a changed byte fails verification: the digest does not match"
    else
      fail "$name with a changed byte failed, but not on its digest: $(grep -i 'error\|fail' "$WORK/changed-$name.log" | head -n 2)"
    fi
  done

  # The system's own check under Wine, with the test root trusted. Before
  # that, Wine's verdict is only noted: it does not hold the chain to the
  # trusted roots (docs/releasing.md), and a test of that would fail the day
  # it does.
  local root_line verdicts
  echo "note: WinVerifyTrust before the test root is trusted: $(probe trust "$(dos_path "$disc/SETUP/setup.exe")")"
  root_line=$(probe root "$(dos_path "$SECRETS/ca.der")")
  if [ "$root_line" = "root added: ca.der" ]; then pass "the test root is among the prefix's trusted roots"; else
    fail "the test root was not added: $root_line"; fi
  verdicts=$(probe trust "$(dos_path "$disc/SETUP/setup.exe")" "$(dos_path "$changed/setup.exe")")
  if grep -qx 'setup.exe 0x00000000' <<<"$verdicts" && [ "$(grep -c . <<<"$verdicts")" = 2 ] &&
    [ "$(sed -n 2p <<<"$verdicts")" = "setup.exe 0x80096010" ]; then
    pass "WinVerifyTrust: the signed setup.exe is trusted, a changed byte is TRUST_E_BAD_DIGEST"
  else
    fail "WinVerifyTrust: '$(tr '\n' ';' <<<"$verdicts")'"
  fi
}

install_from_disc() {
  run_setup "$PREFIX" "$CD" "$WORK/answers.ini" "$TRANSCRIPT" "$RELAY" 120 "$LOCALE"
  echo "-- run: exit status $RUN_STATUS; transcript $TRANSCRIPT"
  # Both components: under Wine the chosen driver is not installed: 1603.
  expect_status 1603
  expect_utility_installed "$PROPOSED"
  expect_no_transcript "dialog 400 shown"
}

part_disc() {
  local image=$WORK/signed/$IMAGE_NAME.iso
  if [ ! -f "$image" ]; then
    release "$WORK/disc-image"
    image=$WORK/disc-image/$IMAGE_NAME.iso
  fi
  CD=$WORK/disc
  SETUP_DIR=$CD/SETUP
  TRANSCRIPT=$WORK/transcript.txt
  RELAY=$WORK/driver-calls.log
  extract "$image" "$CD" || { fail "the image could not be read"; return; }
  chmod -R a-w "$CD"
  e2e_prefix "$WORK/prefix"
  local attributes
  wine_map_drive "$PREFIX" d "$CD"
  attributes=$(wine_query "$OEM_CODEPAGE" cmd /c attrib 'D:\SETUP\setup.exe')
  if [[ $attributes == *R*'D:\SETUP\setup.exe'* ]]; then
    pass "the disc's files are read-only to Windows: $attributes"
  else
    fail "D:\\SETUP\\setup.exe is not read-only: '$attributes'"
  fi
  prefix_snapshot "$WORK/before"
  to_ansi <"$E2E_ROOT/medium/answers/demo.ini" >"$WORK/answers.ini"
  install_from_disc
  local first second
  first=$(end_state)
  install_from_disc
  second=$(end_state)
  if [ -n "$first" ] && [ "$first" = "$second" ]; then pass "installed again over it: the same end state"; else
    fail "the second install changed the end state:"$'\n'"$(diff <(echo "$first") <(echo "$second"))"; fi

  # Removal as Windows' programs list does it: the entry's quiet command.
  local key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Display Utility' line
  line=$(wine_query "$OEM_CODEPAGE" reg query "$key" /v QuietUninstallString |
    sed -n 's/^ *QuietUninstallString *REG_SZ *\(.*\)$/\1/p')
  if [[ $line =~ ^\"([^\"]+)\"(.*)$ ]]; then
    pass "QuietUninstallString: $line"
  else
    fail "no quiet uninstall command in the entry: '$line'"
    return
  fi
  local program=${BASH_REMATCH[1]} arguments=()
  read -ra arguments <<<"${BASH_REMATCH[2]}"
  local status=0
  (cd "$WORK" && WINE_LOCALE=$LOCALE wine_in "$PREFIX" timeout 120 "$WINE" "$program" \
    "${arguments[@]}" >/dev/null 2>&1) || status=$?
  wine_in "$PREFIX" timeout 30 "$WINESERVER" -w 2>/dev/null || true
  if [ "$status" = 0 ]; then pass "the quiet uninstall ended with status 0"; else
    fail "the quiet uninstall ended with status $status: $(find "$PREFIX"/drive_c/users/*/Temp \
      -name 'wemunins-transcript.txt' -exec tail -n 5 {} + 2>/dev/null | tr -d '\r' | tr '\n' ';')"; fi
  # A running uninstaller that moved itself away goes at the next start.
  wine_in "$PREFIX" timeout 60 "$WINE" wineboot -r >/dev/null 2>&1
  wine_in "$PREFIX" timeout 30 "$WINESERVER" -w 2>/dev/null || true
  expect_prefix_as "$WORK/before"
  if (cd "$CD" && sha256sum --quiet -c "${image%.iso}.files.sha256"); then
    pass "the disc's files are unchanged"
  else
    fail "the disc's files changed"
  fi
  chmod -R u+w "$CD"
}

e2e_arch win32
e2e_prefix "$WORK/prefix"
e2e_display 1024x768
for part in "${PARTS[@]}"; do
  echo "== release: $part"
  "part_$part"
done
e2e_end release
