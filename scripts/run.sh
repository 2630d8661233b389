#!/usr/bin/env bash
# Installs what is missing, builds Sketchloom (Release) and traces the sample
# images in examples/, writing the SVGs to build/examples-out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
./build/bench/sketchloom-bench examples -o build/examples-out "$@"
