#!/usr/bin/env bash
# Installs what is missing, builds Sketchloom (Release) and converts images:
# the arguments are passed to sketchloom-convert; without arguments the sample
# images in examples/ are converted into build/examples-out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
if [ $# -eq 0 ]; then
  rm -rf build/examples-out && mkdir -p build/examples-out
  set -- --output-dir build/examples-out examples/*.png
fi
exec ./build/app/sketchloom-convert "$@"
