#!/usr/bin/env bash
# Installs what is missing, checks the module include graph for cycles, builds, and runs the
# whole test suite (each case in its own process, and each test program once more whole and
# shuffled); then builds the unit suite with AddressSanitizer + UndefinedBehaviorSanitizer and
# runs it again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/bootstrap.sh"

jobs=$(nproc)
# GPU tests draw with Mesa's software renderer through SDL's offscreen driver: no X server.
export SDL_VIDEODRIVER=offscreen
export LIBGL_ALWAYS_SOFTWARE=1

echo "== module include graph"
python3 "$root/scripts/check_include_cycles.py"

echo "== build"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== tests"
ctest --test-dir "$root/build" --output-on-failure --parallel "$jobs" --timeout 600
# A throwaway clone (CI) has no further use for this build once its tests pass; dropping it
# before the sanitizer build nearly halves the disk the run needs at its peak (about 12 GB).
if [ "${LEXORB_DROP_BUILD_AFTER_TESTS:-0}" = 1 ]; then
    rm -rf "$root/build"
fi

echo "== sanitizer build"
"$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DLEXORB_SANITIZE=ON \
    -DLEXORB_BENCH=OFF -DCMAKE_CXX_FLAGS="-O1"
echo "== sanitizer tests"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# A failed case gets one more try: the X11 smoke test can miss its window under heavy load.
sanitizer_ctest() {
    ctest --test-dir "$root/build-asan" --output-on-failure --parallel "$jobs" --timeout 900 \
        --repeat until-pass:2 "$@"
}
# Leak checking is on for every test that draws no GPU frames, so a leak in our code fails.
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 sanitizer_ctest --label-exclude "slow|gpu"
# Tests labelled "gpu" draw GPU frames, where LeakSanitizer's tracer crashes at exit in some
# cases while the software renderer's threads wind down: address and undefined-behaviour checks
# only.
ASAN_OPTIONS=halt_on_error=1:detect_leaks=0 sanitizer_ctest --label-regex gpu --label-exclude slow
