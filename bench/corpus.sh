#!/usr/bin/env bash
# Builds, idempotently, a desktop-like font corpus from Debian font packages: a system font
# directory of links to the installed files and a small user font directory, laid out the way
# vlet finds them through windir and localappdata. Prints the number of files, faces, bytes.
#
#   bench/corpus.sh [DIR]     (default: /tmp/vlet-corpus)
#
# Afterwards: windir=DIR/system localappdata=DIR/user
set -euo pipefail

dir=${1:-/tmp/vlet-corpus}
packages=(fonts-dejavu-core fonts-dejavu-extra fonts-liberation2 fonts-cantarell fonts-noto-core
  fonts-noto-cjk fonts-roboto fonts-roboto-unhinted fontconfig)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq -o DPkg::Lock::Timeout=600
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq -o DPkg::Lock::Timeout=600 "${missing[@]}" >/dev/null
fi

system=$dir/system/Fonts
user=$dir/user/Microsoft/Windows/Fonts
rm -rf "$dir"
mkdir -p "$system" "$user"

# Every package's font files, linked under one folder per package as an installer would lay
# them out; the file names are kept.
for p in "${packages[@]}"; do
  [ "$p" = fontconfig ] && continue
  { dpkg -L "$p" | grep -iE '\.(ttf|ttc|otf)$' || true; } | while read -r f; do
    [ -f "$f" ] || continue
    mkdir -p "$system/$p"
    ln -sf "$(readlink -f "$f")" "$system/$p/$(basename "$f")"
  done
done

# A small user directory: a few faces also present in the system directory, copied.
find "$system/fonts-dejavu-core" -name '*.ttf' | sort | head -n 3 | while read -r f; do
  cp -L "$f" "$user/"
done

files=$(find "$system" "$user" \( -type f -o -type l \) | grep -ciE '\.(ttf|ttc|otf)$')
bytes=$(find -L "$system" "$user" -type f -printf '%s\n' | awk '{s += $1} END {print s}')
faces=$(find -L "$system" "$user" -type f -print0 | xargs -0 fc-scan --format '%{file}\n' | wc -l)
echo "corpus: $dir"
echo "files: $files"
echo "faces: $faces"
echo "bytes: $bytes"
