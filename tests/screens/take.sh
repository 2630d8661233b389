#!/usr/bin/env bash
# tests/screens/take.sh OUTDIR [--dark] [--only NAME]
# Builds the screenshot program when needed and takes every registered window
# state under Xvfb, in the light palette into OUTDIR/light and the dark one
# into OUTDIR/dark (only the dark one with --dark).
set -euo pipefail
cd "$(dirname "$0")/../.."
[ $# -ge 1 ] || { echo "usage: tests/screens/take.sh OUTDIR [--dark] [--only NAME]" >&2; exit 2; }
out=$(realpath -m "$1"); shift
palettes=(light dark)
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --dark) palettes=(dark) ;;
    --only) args+=(--only "$2"); shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
command -v xvfb-run >/dev/null || bash scripts/install-deps.sh
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j3 --target sketchloom-screens
for palette in "${palettes[@]}"; do
  flag=()
  [ "$palette" = dark ] && flag=(--dark)
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1400x900x24" \
    ./build/tests/screens/sketchloom-screens "${flag[@]}" "${args[@]}" "$out/$palette"
done
