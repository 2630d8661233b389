#!/usr/bin/env bash
# Installs what is missing, builds Sketchloom (Release) and opens the window
# with the given images, or with the sample images in examples/ without
# arguments. Without a display the images are converted headless instead: the
# arguments go to sketchloom-convert, and without arguments the samples are
# converted into build/examples-out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): converting the images with sketchloom-convert instead."
  if [ $# -eq 0 ]; then
    rm -rf build/examples-out && mkdir -p build/examples-out
    set -- --output-dir build/examples-out examples/*.png
  fi
  exec ./build/app/sketchloom-convert "$@"
fi
[ $# -eq 0 ] && set -- examples/*.png
exec ./build/app/sketchloom "$@"
