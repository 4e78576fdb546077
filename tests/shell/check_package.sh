#!/usr/bin/env bash
# Makes the Debian package from a build, checks it with lintian and runs the binary it unpacks to.
# Usage: check_package.sh <build dir>
set -euo pipefail
build="$(cd "$1" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# Everything cpack stages goes to the scratch folder, not the build folder other tests read.
(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
debs=("$scratch"/out/quorvel_*.deb)
[ -f "${debs[0]}" ] || { echo "cpack made no quorvel_*.deb"; cat "$scratch/cpack.log"; exit 1; }
deb="${debs[0]}"
echo "package: $(basename "$deb") ($(du -h "$deb" | cut -f1))"

# What it declares: the shared libraries dpkg-shlibdeps found, and the QML modules it imports.
depends="$(dpkg-deb -f "$deb" Depends)"
for needed in libqt6core6 libqt6quick6 libsecret-1-0 qml6-module-qtquick-controls qml6-module-qtquick-layouts; do
  [[ "$depends" == *"$needed"* ]] || { echo "Depends lacks $needed: $depends"; exit 1; }
done

# What it installs: under /usr only, with the desktop integration.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$scratch/files"
for f in /usr/bin/quorvel /usr/share/applications/com.mossdeck.app.desktop \
         /usr/share/metainfo/com.mossdeck.app.metainfo.xml \
         /usr/share/icons/hicolor/scalable/apps/com.mossdeck.app.svg \
         /usr/share/icons/hicolor/256x256/apps/com.mossdeck.app.png \
         /usr/share/doc/quorvel/copyright /usr/share/doc/quorvel/changelog.gz; do
  grep -qx "$f" "$scratch/files" || { echo "not in the package: $f"; exit 1; }
done
if grep -v -e '^/$' -e '^/usr/' "$scratch/files"; then echo "files outside /usr"; exit 1; fi

# lintian as Debian's archive runs it: errors fail, warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$deb"

# The unpacked binary runs.
dpkg-deb -x "$deb" "$scratch/root"
version="$("$scratch/root/usr/bin/quorvel" --version)"
[ "$version" = "Quorvel $(dpkg-deb -f "$deb" Version)" ] || { echo "--version said: $version"; exit 1; }
echo "package: ok ($version)"
