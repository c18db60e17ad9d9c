#!/bin/sh
# The death tests, each child of theirs a new process of its test binary that runs the test's set-up
# (a sandbox, a Player's bundle, a font root) and ends without its clean-up, leave nothing in the
# temporary folder: here TMPDIR is a fresh folder, which must be empty again once each binary has
# ended, whether its tests pass or not.
# Arguments: a test binary and its --gtest_filter, as many pairs as there are.
work=$(mktemp -d "${TMPDIR:-/tmp}/velto-leftovers-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"
failed=0
while [ $# -ge 2 ]; do
    binary=$1 filter=$2
    shift 2
    TMPDIR=$work/tmp "$binary" --gtest_filter="$filter" > "$work/log" 2>&1
    status=$?
    ran=$(grep -c '^\[       OK \]' "$work/log")
    left=$(ls -A "$work/tmp")
    if [ $status -ne 0 ] || [ "$ran" -eq 0 ] || [ -n "$left" ]; then
        echo "FAIL: $binary --gtest_filter=$filter ended with $status after $ran passing tests, leaving: $left"
        tail -20 "$work/log"
        rm -rf "$work/tmp" && mkdir "$work/tmp"
        failed=1
    else
        echo "$binary: $ran tests, nothing left"
    fi
done
exit $failed
