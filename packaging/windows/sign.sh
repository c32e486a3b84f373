#!/usr/bin/env bash
# Signs each Windows file named in place with osslsigncode (Authenticode, SHA-256), with the
# certificate and key named by VLET_CODESIGN_CERT and VLET_CODESIGN_KEY (PEM or DER files;
# VLET_CODESIGN_PASSWORD when the key has one). Does nothing when either is unset.
set -euo pipefail
if [ -z "${VLET_CODESIGN_CERT:-}" ] || [ -z "${VLET_CODESIGN_KEY:-}" ]; then
  exit 0
fi
password=()
[ -z "${VLET_CODESIGN_PASSWORD:-}" ] || password=(-pass "$VLET_CODESIGN_PASSWORD")
for file in "$@"; do
  osslsigncode sign -certs "$VLET_CODESIGN_CERT" -key "$VLET_CODESIGN_KEY" "${password[@]}" \
    -h sha256 -n vlet -i https://vlet.invalid/ -in "$file" -out "$file.signed" >/dev/null
  mv -f "$file.signed" "$file"
done
