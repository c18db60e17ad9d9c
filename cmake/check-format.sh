#!/usr/bin/env bash
# Checks the C and C++ files changed since the merge base with origin/main (or, without that
# remote, or on origin/main itself, since the previous commit) against .clang-format. Files not touched are not checked, so
# the tree is brought to the format one change at a time.
#   check-format.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
if ! command -v clang-format >/dev/null 2>&1; then
    echo "check-format: clang-format is not installed; format not checked"
    exit 0
fi
if ! git rev-parse --git-dir >/dev/null 2>&1; then
    echo "check-format: not a git checkout; format not checked"
    exit 0
fi
if base=$(git merge-base HEAD origin/main 2>/dev/null) && [ "$base" != "$(git rev-parse HEAD)" ]; then
    since="the merge base with origin/main"
elif base=$(git rev-parse --verify -q HEAD~1); then
    since="the previous commit"
else
    echo "check-format: no earlier commit to compare with; format not checked"
    exit 0
fi
# Each changed file is checked on its changed lines only (`--lines`), so a change is held to the
# format without having to reformat the code around it.
checked=0
failed=0
while IFS= read -r -d '' file; do
    [ -f "$file" ] || continue
    ranges=()
    while read -r first count; do
        [ "${count:-1}" -eq 0 ] && continue
        ranges+=("--lines=$first:$((first + ${count:-1} - 1))")
    done < <(git diff -U0 "$base" -- "$file" | sed -n 's/^@@ -[0-9,]* +\([0-9]*\)\(,\([0-9]*\)\)\{0,1\} @@.*/\1 \3/p')
    [ ${#ranges[@]} -eq 0 ] && continue
    checked=$((checked + 1))
    clang-format --dry-run -Werror "${ranges[@]}" "$file" || failed=$((failed + 1))
done < <(git diff -z --name-only --diff-filter=ACMR "$base" -- \
             '*.c' '*.cc' '*.cpp' '*.cxx' '*.h' '*.hpp' '*.inl' ':!build*/')
if [ "$failed" -ne 0 ]; then
    echo "check-format: $failed of $checked changed files differ from .clang-format on their changed lines;" \
         "git clang-format $base formats just those lines" >&2
    exit 1
fi
echo "check-format: the changed lines of $checked C and C++ files since $since follow .clang-format"
