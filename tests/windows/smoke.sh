#!/usr/bin/env bash
# The program under Wine on a virtual X display of its own: starts Xvfb on
# a free display number, runs the smoke driver in a fresh Wine session,
# ends both.
#
#   smoke.sh WINE_RUN DRIVER.EXE PROGRAM.EXE [SHOT_FOLDER]
#
# The folder (or $ORVANEL_SMOKE_SHOTS) receives pictures of the screen,
# BMP files the driver writes from the pixels its checks read. (xwd is no
# substitute: on windows that share Wine's colormap it draws a window that
# lies wholly inside another as black.)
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
  mkdir -p "$shots"
  "$wine_run" "$driver" "Z:$program" "Z:$(cd "$shots" && pwd)"
else
  "$wine_run" "$driver" "Z:$program"
fi
