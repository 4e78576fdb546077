#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop finds there.
# Usage: check_desktop_install.sh <build dir>
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

share="$prefix/share"
expected=(
  "$prefix/bin/quorvel"
  "$share/applications/com.mossdeck.app.desktop"
  "$share/metainfo/com.mossdeck.app.metainfo.xml"
  "$share/icons/hicolor/scalable/apps/com.mossdeck.app.svg"
)
for size in 16x16 24x24 32x32 48x48 64x64 128x128 128x128@2 256x256 512x512; do
  expected+=("$share/icons/hicolor/$size/apps/com.mossdeck.app.png")
done
for f in "${expected[@]}"; do
  [ -s "$f" ] || { echo "missing after install: ${f#"$prefix"/}"; exit 1; }
done
[ -x "$prefix/bin/quorvel" ] || { echo "bin/quorvel is not executable"; exit 1; }

# Each PNG really has the size of its folder.
for f in "$share"/icons/hicolor/*/apps/com.mossdeck.app.png; do
  folder="$(basename "$(dirname "$(dirname "$f")")")"
  side="${folder%%x*}"
  [[ "$folder" == *@2 ]] && side=$((side * 2))
  read -r w h < <(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$f")
  [ "$w" = "$side" ] && [ "$h" = "$side" ] || { echo "$folder icon is ${w}x${h}"; exit 1; }
done

desktop-file-validate "$share/applications/com.mossdeck.app.desktop"
appstreamcli validate --no-net --explain "$share/metainfo/com.mossdeck.app.metainfo.xml"
echo "desktop integration: ok"
