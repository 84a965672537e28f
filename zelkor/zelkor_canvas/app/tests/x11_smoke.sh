#!/usr/bin/env bash
# The shell on a real X11 server (run inside xvfb-run): window mapping and a screenshot, real
# keyboard input through xdotool (Ctrl+Q quits), and the X clipboard.
# Usage: x11_smoke.sh <zelkor_shell_demo> <zelkor_platform_tests>
set -u
demo=$1
platform_tests=$2
export SDL_VIDEODRIVER=x11
# In sanitizer builds: a buffer that D-Bus (used by SDL on X11) keeps for the process's life.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/x11_lsan.supp"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    for f in "$work"/*.log; do [ -f "$f" ] && { echo "--- $f"; tail -20 "$f"; }; done
    exit 1
}

echo "1. screenshot run"
timeout 120 "$demo" --screenshot "$work/x11.png" >"$work/shot.out.log" 2>"$work/shot.err.log" ||
    fail "screenshot run ended with status $?"
grep -q "Screenshot saved to: $work/x11.png" "$work/shot.out.log" || fail "no confirmation line"
file "$work/x11.png" | grep -q "PNG image data, 1500 x 900, 8-bit/color RGBA" ||
    fail "unexpected image: $(file "$work/x11.png")"

echo "2. Ctrl+Q from the keyboard"
timeout 90 "$demo" >"$work/quit.log" 2>&1 &
pid=$!
# A loaded machine (parallel tests, sanitizer builds) can take many seconds to map the window.
wid=""
for _ in $(seq 600); do
    wid=$(xdotool search --name "Zelkor Shell Demo" 2>/dev/null | head -1)
    [ -n "$wid" ] && grep -q "render frame 2" "$work/quit.log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$wid" ] || fail "the window never appeared"
# A key sent before the window has the input focus is lost, so send it again until the
# program ends.
for _ in $(seq 30); do
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    xdotool key ctrl+q
    for _ in $(seq 20); do
        kill -0 "$pid" 2>/dev/null || break 2
        sleep 0.1
    done
done
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "Ctrl+Q run ended with status $status"
grep -q "\[ViewTreeApp\] QUIT command detected, scheduling exit" "$work/quit.log" ||
    fail "no quit line"

echo "3. X clipboard"
"$platform_tests" --gtest_filter='Clipboard.CopiesTextExactly:Clipboard.HasTextAsksTheClipboard' \
    >"$work/clipboard.log" 2>&1 || fail "clipboard tests failed"
echo "X11 smoke test passed"
