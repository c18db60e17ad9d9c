#!/usr/bin/env bash
# Checks the C and C++ files changed since the merge base with origin/main (or, without that
# remote, or on origin/main itself, since the previous commit) against .clang-format, each file
# whole: the tree follows the format, and a change keeps it so.
#   check-format.sh [SOURCE_DIR]
#   check-format.sh --self-test     runs the check over a small repository with known changes
set -euo pipefail
if [ "${1:-}" = "--self-test" ]; then
    command -v clang-format >/dev/null 2>&1 || { echo "check-format: clang-format is not installed; self-test skipped"; exit 0; }
    self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
    repo=$(mktemp -d)
    trap 'rm -rf "$repo"' EXIT
    cp "$(dirname "$0")/../.clang-format" "$repo/"
    cd "$repo"
    git init -q . && git config user.email t@t && git config user.name t
    printf 'int  old( ) {return 0;}\n' > a.cpp
    git add -A && git commit -qm base
    # A changed file in the format passes.
    printf 'int old()\n{\n    return 0;\n}\nint added()\n{\n    return 1;\n}\n' > a.cpp
    git commit -qam good
    bash "$self" "$repo" >/dev/null || { echo "self-test: a change in the format was refused"; exit 1; }
    # A line out of the format fails, and so does a changed file whose untouched lines are out of it.
    printf 'int added2( ){return 2;}\n' >> a.cpp
    git commit -qam bad
    if bash "$self" "$repo" >/dev/null 2>&1; then echo "self-test: a change out of the format passed"; exit 1; fi
    printf 'int  kept( ) {return 0;}\n' > b.cpp
    git add b.cpp && git commit -qm kept
    printf 'int  kept( ) {return 0;}\nint b()\n{\n    return 1;\n}\n' > b.cpp
    git commit -qam touched
    if bash "$self" "$repo" >/dev/null 2>&1; then echo "self-test: a changed file out of the format passed"; exit 1; fi
    echo "check-format self-test: passed"
    exit 0
fi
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
checked=0
failed=0
while IFS= read -r -d '' file; do
    [ -f "$file" ] || continue
    checked=$((checked + 1))
    clang-format --dry-run -Werror "$file" || failed=$((failed + 1))
done < <(git diff -z --name-only --diff-filter=ACMR "$base" -- \
             '*.c' '*.cc' '*.cpp' '*.cxx' '*.h' '*.hpp' '*.inl' ':!build*/')
if [ "$failed" -ne 0 ]; then
    echo "check-format: $failed of $checked changed files differ from .clang-format;" \
         "clang-format -i FILE formats one" >&2
    exit 1
fi
echo "check-format: the $checked C and C++ files changed since $since follow .clang-format"
