#!/usr/bin/env bash
# tests/screens/take.sh OUTDIR [--dark] [--only NAME]
# Builds the screenshot program when needed and takes every registered window
# state under Xvfb, in the light palette into OUTDIR/light and the dark one
# into OUTDIR/dark (only the dark one with --dark).
#
# Each state runs in a process of its own, so a state that fails, crashes or
# hangs costs only its own picture: the rest of both palettes is still taken.
# At the end the script names every state that failed and exits with status 1.
set -euo pipefail
self=$(realpath "$0")
cd "$(dirname "$self")/../.."
program=./build/tests/screens/sketchloom-screens
limit=120 # seconds for one state; the slowest takes a few

# Run by the script itself under the display: one palette, state by state.
# Each failure is named on the error output and added to the failures file.
if [ "${1:-}" = --under-display ]; then
  palette=$2 dir=$3 failures=$4
  shift 4
  flag=()
  [ "$palette" = dark ] && flag=(--dark)
  for name in "$@"; do
    status=0
    timeout -k 10 "$limit" "$program" "${flag[@]}" --only "$name" "$dir" || status=$?
    case $status in
      0) continue ;;
      1) ;; # the program has named the failure
      124 | 137) echo "$name: failed: not done after $limit s" >&2 ;;
      *) if [ "$status" -gt 128 ]; then
        echo "$name: failed: ended by signal $((status - 128))" >&2
      else
        echo "$name: failed: ended with status $status" >&2
      fi ;;
    esac
    echo "$palette/$name" >>"$failures"
  done
  exit 0
fi

[ $# -ge 1 ] || { echo "usage: tests/screens/take.sh OUTDIR [--dark] [--only NAME]" >&2; exit 2; }
out=$(realpath -m "$1")
shift
palettes=(light dark)
only=
while [ $# -gt 0 ]; do
  case "$1" in
    --dark) palettes=(dark) ;;
    --only) only=${2:?--only needs a state name}; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
command -v xvfb-run >/dev/null || bash scripts/install-deps.sh
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j3 --target sketchloom-screens

# A list that fails or names nothing would take nothing and pass for success.
listed=$("$program" --list) || { echo "$program --list failed" >&2; exit 1; }
[ -n "$listed" ] || { echo "$program --list named no state" >&2; exit 1; }
mapfile -t names <<<"$listed"
if [ -n "$only" ]; then
  printf '%s\n' "${names[@]}" | grep -qxF -- "$only" || { echo "no state named $only" >&2; exit 2; }
  names=("$only")
fi

failures=$(mktemp)
trap 'rm -f "$failures"' EXIT
for palette in "${palettes[@]}"; do
  mkdir -p "$out/$palette"
  echo "The $palette palette, into $out/$palette:"
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1400x900x24" \
    "$self" --under-display "$palette" "$out/$palette" "$failures" "${names[@]}" ||
    { echo "the $palette palette: no display to take it on" >&2; echo "$palette" >>"$failures"; }
done
if [ -s "$failures" ]; then
  echo "failed: $(paste -sd ' ' "$failures")" >&2
  exit 1
fi
