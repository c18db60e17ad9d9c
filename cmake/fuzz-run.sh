#!/bin/sh
# A short libFuzzer run from a target's seed corpus:
#   fuzz-run.sh SCRATCH_FOLDER FUZZ_BINARY [OPTIONS] CORPUS_FOLDER...
# What the run finds (new inputs and any crash) goes to the scratch folder, emptied first, so that
# the committed corpus folders are only read.
scratch="$1"
binary="$2"
shift 2
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
exec "$binary" -artifact_prefix="$scratch/" "$scratch" "$@"
