#!/usr/bin/env bash
# Records one short lesson with the real program on the offscreen driver and checks what it
# leaves behind: its six frames as PNG files, its manifest, its page, its animation and the
# index. Then records it again and kills the program part way: the lesson folder must still
# hold the whole first recording, and the next run must clear what the killed one left.
# Usage: capture_smoke.sh LEXORB
set -euo pipefail
lexorb=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# A frame left by an earlier run must not stand in for a new one.
mkdir -p "$out/basic_selection"
echo stale >"$out/basic_selection/frame_000.png"

LEXORB_TUTORIAL_DIR="$out" HOME="$out" "$lexorb" --capture basic_selection

lesson="$out/basic_selection"
for n in 000 001 002 003 004 005; do
    frame="$lesson/frame_$n.png"
    [ -f "$frame" ] || { echo "missing $frame"; exit 1; }
    head -c 8 "$frame" | od -An -tx1 | grep -q "89 50 4e 47 0d 0a 1a 0a" \
        || { echo "$frame is not a PNG"; exit 1; }
done
[ ! -e "$lesson/frame_006.png" ] || { echo "unexpected frame_006.png"; exit 1; }
grep -q '"id": "basic_selection"' "$lesson/manifest.json"
grep -q 'frame_005.png' "$lesson/manifest.json"
[ -s "$lesson/tutorial.md" ]
head -c 6 "$lesson/tutorial.gif" | grep -q GIF89a || { echo "no tutorial.gif"; exit 1; }
grep -q 'basic_selection/tutorial.md' "$out/index.md"

# A re-recording killed after its second frame.
snapshot() { (cd "$lesson" && sha256sum -- * | sort); }
before=$(snapshot)
LEXORB_TUTORIAL_DIR="$out" HOME="$out" "$lexorb" --capture basic_selection >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 600); do
    if ls "$out"/.basic_selection.recording-*/frame_001.png >/dev/null 2>&1; then break; fi
    sleep 0.2
done
ls "$out"/.basic_selection.recording-*/frame_001.png >/dev/null 2>&1 \
    || { kill -9 "$pid"; echo "the re-recording never reached its second frame"; exit 1; }
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
[ "$(snapshot)" = "$before" ] || { echo "the killed re-recording changed the lesson"; exit 1; }
echo leftover >"$lesson/.shot-AbC123"

# The next run (of another lesson) clears the leftovers.
LEXORB_TUTORIAL_DIR="$out" HOME="$out" "$lexorb" --capture camera_home
if ls -d "$out"/.basic_selection.* "$lesson"/.shot-* >/dev/null 2>&1; then
    echo "leftovers of the killed run remain"
    exit 1
fi
[ "$(snapshot)" = "$before" ] || { echo "the lesson changed"; exit 1; }
echo "capture ok"
