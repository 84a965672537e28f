#!/usr/bin/env bash
# Records one short lesson with the real program on the offscreen driver and checks what it
# leaves behind: its six frames as PNG files, its manifest, its page and the index.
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
grep -q 'basic_selection/tutorial.md' "$out/index.md"
echo "capture ok"
