#!/bin/sh
# quiet-step.sh LOG COMMAND [ARGUMENT...]: a build step whose output is kept in LOG, so the build's
# output stays ninja's progress; a step that fails shows its output and the log's path.
log=$1
shift
"$@" >"$log" 2>&1 || {
    status=$?
    cat "$log" >&2
    echo "$1 failed with status $status; its output is in $log" >&2
    exit $status
}
