#!/usr/bin/env bash
# Runs sketchloom-bench over the shared corpus in both styles and prints the
# measured part of bench/RESULTS.md (machine, date, commands, tables) on
# stdout. Each style runs in a process of its own, every step three times
# (the median counts); the large images run once
# more alone, so their peak memory is not the whole corpus's.
#   bench/corpus-results.sh [CORPUS_DIR] > /tmp/results.md
set -euo pipefail
cd "$(dirname "$0")/.."
corpus="${1:-../shared/corpus}"
bench=./build/bench/sketchloom-bench
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "- Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'),"\
     "$(awk '/MemTotal/ {printf "%.0f GB", $2 / 1048576}' /proc/meminfo) RAM;" \
     "load average before the run: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "- Date: $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD)"
echo "- Build: Release (\`cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release\`)"
echo

for style in default pixel-exact; do
  flags=()
  [ "$style" = pixel-exact ] && flags=(--pixel-exact)
  "$bench" "$corpus" "${flags[@]}" --repeat 3 -o "$work/$style" --csv "$work/$style.csv" \
    --markdown "$work/$style.md" > "$work/$style.log"
  "$bench" "$corpus/large" "${flags[@]}" > "$work/$style-large.log"
  echo "### Style: $style"
  echo
  echo "Command: \`$bench $corpus ${flags[*]} --repeat 3 -o OUT --csv rows.csv --markdown table.md\`"
  echo
  cat "$work/$style.md"
  echo
  echo "Peak resident memory: whole corpus in one process" \
       "$(sed -n 's/^peak resident memory: //p' "$work/$style.log");" \
       "the large folder alone $(sed -n 's/^peak resident memory: //p' "$work/$style-large.log")."
  echo
  echo "Images below 0.80, and icon-sized images (up to 512 px) traced in 10 ms or more:"
  echo
  echo '```'
  awk -F, 'NR > 1 && ($10 < 0.80 || ($2 <= 512 && $3 <= 512 && $4 >= 10)) {
             printf "%-60s %5dx%-5d trace %8.2f ms  score %.4f\n", $1, $2, $3, $4, $10 }' \
    "$work/$style.csv"
  echo '```'
  echo
  echo "Median trace of the icon-sized images: $(awk -F, 'NR > 1 && $2 <= 512 && $3 <= 512 { print $4 }' \
    "$work/$style.csv" | sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "none";
      else if (NR % 2) printf "%.2f ms", v[(NR + 1) / 2]; else printf "%.2f ms", (v[NR / 2] + v[NR / 2 + 1]) / 2 }')"
  echo
done
