#!/usr/bin/env bash
# Installs what is missing, builds the game (not the tests or benchmarks) and starts it:
# scripts/run.sh [game options]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/bootstrap.sh"
BUILD_TARGETS=lexorb "$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo

exec "$root/build/game/lexorb/lexorb" "$@"
