#!/usr/bin/env bash
# The program under Wine on a virtual X display of its own: starts Xvfb on
# a free display number, runs the smoke driver in a fresh Wine session,
# ends both.
#
#   smoke.sh WINE_RUN DRIVER.EXE PROGRAM.EXE [SHOT_FOLDER]
#
# The folder (or $ORVANEL_SMOKE_SHOTS) receives pictures of the screen
# (xwd files, taken with xwd).
set -euo pipefail
wine_run=$1 driver=$2 program=$3 shots=${4:-${ORVANEL_SMOKE_SHOTS:-}}

xvfb_pid=
cleanup() {
  "$wine_run" --wineserver -k 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -f "$display_file"
}
display_file=$(mktemp)
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s $display_file ]] && break
  sleep 0.1
done
[[ -s $display_file ]] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n 1 "$display_file")"

# The Wine session of earlier tests knew no display: wait for its end.
"$wine_run" --wineserver -w

if [[ -n $shots ]]; then
  # the driver names each moment; the picture is taken from the display
  mkdir -p "$shots"
  "$wine_run" "$driver" "Z:$program" --shots | while IFS= read -r line; do
    line=${line%$'\r'}
    echo "$line"
    if [[ $line == shot:* ]]; then
      xwd -root -silent -out "$shots/${line#shot: }.xwd"
    fi
  done
  exit "${PIPESTATUS[0]}"
fi
"$wine_run" "$driver" "Z:$program"
