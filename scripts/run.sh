#!/usr/bin/env bash
# Starts the program; without a display it runs under a virtual X server.
set -euo pipefail
prog="$1"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$prog"
fi
echo "No display found: starting the program under Xvfb." >&2
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$prog"
