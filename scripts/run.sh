#!/usr/bin/env bash
# Starts the program; without a display it runs under a virtual X server.
set -euo pipefail
prog="$1"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$prog"
fi
cat >&2 <<'TEXT'
No display found (DISPLAY is not set): starting the program on a virtual X
server (Xvfb), where its windows cannot be seen. Stop it with Ctrl+C, or
"Fin" (Ctrl+Q) if you reach it. To see the windows, run `make run` from a
desktop session, or set DISPLAY to your X display (for example
DISPLAY=:0 make run).
TEXT
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$prog"
