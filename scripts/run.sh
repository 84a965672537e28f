#!/usr/bin/env bash
# Installs what is missing, builds the game (not the tests or benchmarks) and starts it:
# scripts/run.sh [game options]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/bootstrap.sh"
BUILD_TARGETS=lexorb "$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Options that open no window, and those after which the game ends by itself.
no_window=false
ends_by_itself=false
for arg in "$@"; do
    case "$arg" in
        --regenerate-markdown | -h | --help | --help-all | -V | --version) no_window=true ;;
        -s | --screenshot | --screenshot=* | --capture | --capture-all) ends_by_itself=true ;;
    esac
done

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && ! $no_window; then
    if ! $ends_by_itself; then
        echo "run.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset): the game would run" \
            "unseen for ever. Set DISPLAY, or give --screenshot PATH, --capture ID or" \
            "--capture-all to run it offscreen." >&2
        exit 2
    fi
    export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
    echo "run.sh: no display: running offscreen until the run ends by itself; Ctrl+C stops it." >&2
fi
exec "$root/build/game/lexorb/lexorb" "$@"
