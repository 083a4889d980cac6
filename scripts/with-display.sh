#!/usr/bin/env bash
# Runs a command with an X display: the caller's, or a private Xvfb when there is none.
set -euo pipefail
if [[ -n "${DISPLAY:-}" ]] || ! command -v xvfb-run >/dev/null; then
    exec "$@"
fi
# -noreset: a program that runs its cases one after another in fresh processes would
# otherwise meet a server resetting itself each time its last client leaves.
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" "$@"
