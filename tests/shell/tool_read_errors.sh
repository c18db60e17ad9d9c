#!/bin/sh
# Each tool that reads a file given on its command line, handed a folder in its place or a file whose
# read fails (the refusal shim, EIO): it ends with status 1 and names the file, never with a signal.
# Arguments: the refusal shim, then the paths of occlusionwriter, procdemo, navmesh, shaderdump,
# primitivemeshes and animtool.
shim=$1
occlusionwriter=$2 procdemo=$3 navmesh=$4 shaderdump=$5 primitivemeshes=$6 animtool=$7
work=$(mktemp -d /tmp/velto-tool-reads-XXXXXX) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/folder"
# The loader splits LD_PRELOAD at spaces: the shim is preloaded through a link in the work folder.
ln -s "$shim" "$work/shim.so"
shim=$work/shim.so
# A sanitizer build's tools find the shim before their runtime in the library list.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
printf 'some bytes\n' > "$work/file"
failed=0
# Each line: the tool, then its arguments with @ for the file.
while read -r tool arguments; do
    for case in folder read; do
        if [ "$case" = folder ]; then target=$work/folder; else target=$work/file; fi
        set -- $(printf '%s' "$arguments" | sed "s|@|$target|g")
        if [ "$case" = folder ]; then
            "$tool" "$@" > "$work/out" 2>&1
        else
            env LD_PRELOAD="$shim" VELTO_REFUSE_IO_PATHS="$target" VELTO_REFUSE_IO_CALL=read \
                VELTO_REFUSE_IO_ERRNO=EIO "$tool" "$@" > "$work/out" 2>&1
        fi
        status=$?
        if [ "$case" = folder ]; then why="is not a regular file"; else why="Input/output error"; fi
        if [ $status -ne 1 ] || ! grep -q "$target.*$why" "$work/out"; then
            echo "FAIL: $tool $* ($case): status $status"
            cat "$work/out"
            failed=1
        fi
    done
done <<LIST
$occlusionwriter --print @
$procdemo --gles 3 --package @ --out $work/png
$navmesh build @ $work/out.mset
$navmesh dump @
$shaderdump @
$primitivemeshes --check @
$animtool optimize @
LIST
exit $failed
