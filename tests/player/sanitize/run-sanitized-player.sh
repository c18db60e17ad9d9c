#!/bin/bash
# A Player run of the sanitizer build with leak checks on; it fails on any sanitizer report, on a
# non-zero exit, without the last frame's screenshot, or when the output lacks the line that shows
# the scene ran.
#   run-sanitized-player.sh PLAYER DATA|- EXPECTED [PLAYER ARGUMENTS...]
# DATA is a Data folder to run in a bundle of its own beside a link to the Player; "-" runs the
# Player on the Data folder beside it.
set -u
player=$1 data=$2 expected=$3
shift 3

sandbox=$(mktemp -d /tmp/velto-sanitize-XXXXXX) || exit 1
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox/home"
if [ "$data" != "-" ]; then
    data=$(cd "$data" && pwd) || exit 1
    mkdir "$sandbox/bundle"
    ln "$player" "$sandbox/bundle/Player" 2>/dev/null || cp "$player" "$sandbox/bundle/Player" || exit 1
    ln -s "$data" "$sandbox/bundle/Data"
    player=$sandbox/bundle/Player
fi

ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:${ASAN_OPTIONS:-}" \
LSAN_OPTIONS="print_suppressions=0:${LSAN_OPTIONS:-}" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}" \
    "$player" "$@" --home "$sandbox/home" --screenshot "$sandbox/last.png" >"$sandbox/output" 2>&1
status=$?
cat "$sandbox/output"

failed=0
if grep -Eq "ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: [A-Za-z]*Sanitizer" "$sandbox/output"; then
    echo "sanitized run: the sanitizer reported (see above)"
    failed=1
fi
if [ $status -ne 0 ]; then
    echo "sanitized run: the Player exited with status $status"
    failed=1
fi
if [ ! -s "$sandbox/last.png" ]; then
    echo "sanitized run: no screenshot of the last frame"
    failed=1
fi
if ! grep -Eq "$expected" "$sandbox/output"; then
    echo "sanitized run: no line matching '$expected'"
    failed=1
fi
exit $failed
