#!/usr/bin/env bash
# Installs Sketchloom into a temporary prefix and uses it as a user would:
# the launcher entry validates, the icon is in the theme, the installed
# converter converts, and the Debian package builds with what it installs.
#   install-test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORM=offscreen

cmake --install "$build" --prefix "$work/usr" >/dev/null
desktop-file-validate "$work/usr/share/applications/sketchloom.desktop"
test -x "$work/usr/bin/sketchloom"
for size in 16 22 24 32 48 64 128 256 512; do
  test -s "$work/usr/share/icons/hicolor/${size}x${size}/apps/sketchloom.png"
done
grep -q '<path' "$work/usr/share/icons/hicolor/scalable/apps/sketchloom.svg"
grep -q '^Exec=sketchloom-convert ' "$work/usr/share/kio/servicemenus/sketchloom-convert.desktop"

mkdir -p "$work/out"
"$work/usr/bin/sketchloom-convert" --output-dir "$work/out" "$source/examples/icon-cloud-128.png" >/dev/null
grep -q '<svg' "$work/out/icon-cloud-128.svg"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null
deb=$(ls "$work"/package/sketchloom_*.deb)
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/sketchloom ./usr/bin/sketchloom-convert \
            ./usr/share/applications/sketchloom.desktop \
            ./usr/share/icons/hicolor/48x48/apps/sketchloom.png; do
  grep -q " $path\$" <<<"$contents" || { echo "the package lacks $path"; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libcairo2 qt6-image-formats-plugins; do
  grep -q "$package" <<<"$depends" || { echo "the package does not depend on $package: $depends"; exit 1; }
done
echo "installed, validated and packaged: $(basename "$deb")"
