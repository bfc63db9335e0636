#!/usr/bin/env bash
# Drag frames of the program as a user sees them: the program runs under a
# virtual X server on DOCUMENT, xdotool presses the left button on the
# drawing and moves the pointer by a pixel STEPS times, PAUSE seconds apart
# (longer than a frame, so that every move is answered by its own repaint),
# and the program logs each frame (ORVANEL_FRAME_LOG): from the pointer move
# to the end of the repaint, with the editing, the records and their replay.
# Prints the log's summary: median and 90th percentile of each column.
#   bench/frame_timing.sh build/src/shell/orvanel DOCUMENT [STEPS] [PAUSE] [CPU]
set -euo pipefail
prog="$(realpath "$1")"
doc="$(realpath "$2")"
steps="${3:-60}"
pause="${4:-0.08}"
cpu="${5:-}"
work="$(mktemp -d)"
log="$work/frames.log"
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1600x1200x24 -nolisten tcp >"$work/xvfb.out" 2>&1 &
xvfb=$!
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
sleep 1
export DISPLAY="$display"
pin=()
[ -n "$cpu" ] && pin=(taskset -c "$cpu")
# a home of its own: no session of another run is offered back
HOME="$work" ORVANEL_FRAME_LOG="$log" ${FRAME_WRAP:-} "${pin[@]}" "$prog" "$doc" >"$work/app.out" 2>&1 &
app=$!
win=""
for _ in $(seq 1 100); do
  win="$(xdotool search --onlyvisible --name '^\*?[^ ]*Orvanel' 2>/dev/null | head -1 || true)"
  [ -n "$win" ] && break
  sleep 0.2
done
[ -n "$win" ] || { echo "no main window" >&2; cat "$work/app.out" >&2; exit 1; }
sleep 2
eval "$(xdotool getwindowgeometry --shell "$win")"
x=$((X + 300))
y=$((Y + 300))
xdotool mousemove "$x" "$y"
sleep 0.3
xdotool mousedown 1
sleep 1
for k in $(seq 1 "$steps"); do
  xdotool mousemove "$((x + k % 7))" "$((y + k % 5))"
  sleep "$pause"
done
xdotool mouseup 1
sleep 1
python3 - "$log" <<'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1]).read().splitlines()[1:] if l.strip()]
# the first frame of a drag solves from nothing: left out
rows = rows[1:]
if not rows:
    sys.exit("no frame logged")
names = ["frame_ms", "moves", "edit_ms", "records_ms", "replay_ms"]
cols = list(zip(*[[float(v) for v in r] for r in rows]))
print(f"{len(rows)} frames")
for n, c in zip(names, cols):
    s = sorted(c)
    print(f"{n:>10}: median {statistics.median(s):8.2f}  p90 {s[int(0.9 * (len(s) - 1))]:8.2f}")
PY
