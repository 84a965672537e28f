#!/usr/bin/env bash
# Records all twenty lessons with the real program on the offscreen driver, checks what it
# leaves behind (capture_all_check), then regenerates the pages once more and checks that no
# byte of the output changed.
# Usage: capture_all.sh LEXORB CAPTURE_ALL_CHECK
set -euo pipefail
lexorb=$1
check=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out="$work/tutorials"

started=$(date +%s)
LEXORB_TUTORIAL_DIR="$out" HOME="$work/home" "$lexorb" --capture-all >"$work/capture.log" 2>&1 \
    || { tail -50 "$work/capture.log"; echo "--capture-all failed"; exit 1; }
echo "--capture-all took $(($(date +%s) - started)) s"
grep -E "Recorded [0-9]+ tutorials|Tutorial animation written" "$work/capture.log" || true

"$check" "$out"

snapshot() {
    (cd "$out" && find . -print0 | sort -z | xargs -0 -n 50 sh -c 'for f; do
        if [ -f "$f" ]; then sha256sum "$f"; else echo "folder $f"; fi; done' sh)
}
before=$(snapshot)
LEXORB_TUTORIAL_DIR="$out" HOME="$work/home" "$lexorb" --regenerate-markdown 2>"$work/regen.log" \
    || { cat "$work/regen.log"; echo "--regenerate-markdown failed"; exit 1; }
after=$(snapshot)
if [ "$before" != "$after" ]; then
    diff <(echo "$before") <(echo "$after") || true
    echo "a second --regenerate-markdown changed the output"
    exit 1
fi
echo "capture-all ok"
