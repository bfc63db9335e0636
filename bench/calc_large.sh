#!/usr/bin/env bash
# orvanel-calc on a document of 100000 points under "C3" (default settings, no
# samples): wall time and peak memory of three runs.
#   calc_large.sh ORVANEL_CALC [POINTS]
set -euo pipefail
calc=$1
points=${2:-100000}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# A wave with two periods, 7 px between points.
awk -v n="$points" 'BEGIN {
  printf "{\"points\": ["
  for (i = 0; i < n; i++)
    printf "%s[%.3f, %.3f]", (i ? ", " : ""), 7.0 * i, 200 * sin(0.05 * i) + 50 * cos(0.31 * i)
  printf "], \"settings\": {\"continuity\": \"C3\"}}\n"
}' > "$dir/doc.json"

echo "orvanel-calc, $points points, C3, $(nproc) cores"
for run in 1 2 3; do
  /usr/bin/time -f "%e %M" -o "$dir/time" "$calc" "$dir/doc.json" > "$dir/out.json"
  read -r seconds kib < "$dir/time"
  echo "run $run: $seconds s, peak $((kib / 1024)) MiB, output $(($(stat -c %s "$dir/out.json") / 1024)) KiB"
done
