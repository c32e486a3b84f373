#!/usr/bin/env bash
# The optional signing step: with a code-signing certificate and key named in the environment
# (here a throwaway self-signed pair), scripts/package-windows.sh signs every program, the
# uninstaller and the installer, and each signature verifies against that certificate.
# Usage: signing_test.sh WINDOWS_BUILD_FOLDER
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
folder=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=vlet test signer" \
  -addext "extendedKeyUsage=codeSigning" -keyout "$work/key.pem" -out "$work/cert.pem" \
  2>/dev/null
# A shim before the real osslsigncode notes each file it is asked to sign.
mkdir "$work/bin"
cat >"$work/bin/osslsigncode" <<SHIM
#!/usr/bin/env bash
previous=
for argument in "\$@"; do
  [ "\$previous" != -in ] || echo "\$argument" >>"$work/signed.txt"
  previous=\$argument
done
exec $(command -v osslsigncode) "\$@"
SHIM
chmod +x "$work/bin/osslsigncode"
PATH=$work/bin:$PATH VLET_WINDOWS_BUILD_DIR=$folder VLET_WINDOWS_PACKAGES_DIR=$work/packages \
  VLET_CODESIGN_CERT=$work/cert.pem VLET_CODESIGN_KEY=$work/key.pem \
  "$root/scripts/package-windows.sh" >/dev/null

verify() {
  if ! osslsigncode verify -CAfile "$work/cert.pem" -in "$1" >"$work/verify.txt" 2>&1; then
    echo "FAILED: $1 is not signed by the test certificate:"
    cat "$work/verify.txt"
    exit 1
  fi
}
for file in "$work"/packages/vlet/*.exe "$work"/packages/vlet/*.dll "$work"/packages/vlet-setup-*.exe; do
  verify "$file"
done
# The uninstaller is signed inside makensis, before it is compressed into the installer, so its
# signature cannot be read back here: the log of the shim says that it was signed.
if ! grep -q -v -e '/packages/vlet/' -e '/vlet-setup-' "$work/signed.txt"; then
  echo "FAILED: no uninstaller was signed; signed were:"
  cat "$work/signed.txt"
  exit 1
fi
echo "ok: programs, uninstaller and installer signed and verified"
