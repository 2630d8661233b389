#!/usr/bin/env bash
# tests/fonts/run-tests-with-fonts.sh [--core-only] [--family NAME] [CTEST ARGS...]
# Runs the built tests (ctest over build/) under a fontconfig setup of its own,
# so that a test leaning on one font's metrics shows up before it reaches a
# machine with other fonts:
#   --core-only     only the fonts scripts/install-deps.sh installs (DejaVu core),
#                   whatever else this machine has;
#   --family NAME   NAME becomes the default family ("Sans Serif") the window
#                   draws with, e.g. "DejaVu Serif" or "Noto Sans".
# Without options it runs with the machine's own fonts. Nothing is installed.
set -euo pipefail
cd "$(dirname "$0")/../.."
usage() {
  echo "usage: tests/fonts/run-tests-with-fonts.sh [--core-only] [--family NAME] [CTEST ARGS...]" >&2
  exit 2
}
# Text as it may stand inside an XML element.
xml_text() {
  printf '%s' "$1" | sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' \
    -e 's/"/\&quot;/g' -e "s/'/\\&apos;/g"
}
core_only=0
family=""
while [ $# -gt 0 ]; do
  case "$1" in
    --core-only) core_only=1; shift ;;
    --family)
      if [ $# -lt 2 ] || [ -z "$2" ]; then usage; fi
      family=$2
      shift 2
      ;;
    *) break ;;
  esac
done
[ -f build/CTestTestfile.cmake ] || { echo "build the tests first (see README)" >&2; exit 2; }

config_dir=$(mktemp -d)
trap 'rm -rf "$config_dir"' EXIT
{
  echo '<?xml version="1.0"?>'
  echo '<!DOCTYPE fontconfig SYSTEM "fonts.dtd">'
  echo '<fontconfig>'
  echo '  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>'
  if [ "$core_only" = 1 ]; then
    echo '  <selectfont>'
    echo '    <acceptfont><glob>/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf</glob>'
    echo '      <glob>/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf</glob>'
    echo '      <glob>/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf</glob>'
    echo '      <glob>/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf</glob>'
    echo '      <glob>/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf</glob>'
    echo '      <glob>/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf</glob></acceptfont>'
    # Font files only: a glob that also matched folders would skip the whole tree.
    echo '    <rejectfont><glob>*.ttf</glob><glob>*.otf</glob><glob>*.ttc</glob><glob>*.otc</glob>'
    echo '      <glob>*.pfa</glob><glob>*.pfb</glob><glob>*.t1</glob><glob>*.pcf*</glob><glob>*.woff*</glob></rejectfont>'
    echo '  </selectfont>'
  fi
  if [ -n "$family" ]; then
    echo '  <match target="pattern">'
    echo '    <test qual="any" name="family"><string>sans-serif</string></test>'
    echo "    <edit name=\"family\" mode=\"prepend_first\" binding=\"strong\"><string>$(xml_text "$family")</string></edit>"
    echo '  </match>'
  fi
  echo "  <cachedir>$config_dir/cache</cachedir>"
  echo '</fontconfig>'
} > "$config_dir/fonts.conf"
export FONTCONFIG_FILE="$config_dir/fonts.conf"
echo "Default family: $(fc-match -f '%{family[0]} (%{file})' sans-serif)"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure "$@"
