#!/usr/bin/env bash
# The include order of the engine's directories: a lower layer never includes a higher one.
#   Host/ < Runtime/<dir> in the order below < bindings/ < Classes/
# Runtime/textures/images is a directory of its own just below gfx; the rest of Runtime/textures
# is "textures". Engine code never includes Tools/ or tests/.
#
# Usage: check-include-order.sh [SOURCE_ROOT]   prints each upward edge as file:line -> target and
#                                               exits 1 when there is one
#        check-include-order.sh --self-test     runs the check over small trees with known edges
set -u

ORDER="core objects serialize Mono textures/images gfx shaders textures video meshes sprites camera text input gui IMGUI audio
physics physics2d particles animation animator navigation terrain network platform player"

check_tree() {
    local root=$1
    if [ ! -d "$root/Runtime" ]; then
        echo "check-include-order: no Runtime folder under $root" >&2
        return 2
    fi
    local status=0

    # CMake adds the subsystems in VELTO_RUNTIME_DIRS order: it must agree with the order here.
    if [ -f "$root/CMakeLists.txt" ]; then
        local cmake_dirs
        cmake_dirs=$(awk '/set\(VELTO_RUNTIME_DIRS/ {on = 1; sub(/.*set\(VELTO_RUNTIME_DIRS/, "")}
                          on {line = $0; done = sub(/\).*/, "", line); printf "%s ", line; if (done) exit}' \
                         "$root/CMakeLists.txt")
        if ! awk -v order="$ORDER" -v dirs="$cmake_dirs" 'BEGIN {
                n = split(order, o, /[ \n]+/); for (i = 1; i <= n; ++i) rank[o[i]] = i
                m = split(dirs, d, /[ \t]+/); last = 0; prev = ""; bad = 0
                for (i = 1; i <= m; ++i) {
                    if (d[i] == "") continue
                    if (!(d[i] in rank)) { printf "CMakeLists.txt: VELTO_RUNTIME_DIRS names %s, which is not in the include order\n", d[i]; bad = 1; continue }
                    if (rank[d[i]] < last) { printf "CMakeLists.txt: VELTO_RUNTIME_DIRS puts %s after %s\n", d[i], prev; bad = 1 }
                    last = rank[d[i]]; prev = d[i]
                }
                exit bad }'; then
            status=1
        fi
    fi

    # Every subsystem directory has a place in the order.
    local dir name
    for dir in "$root"/Runtime/*/ "$root"/Runtime/textures/images/; do
        [ -d "$dir" ] || continue
        name=${dir#"$root"/Runtime/}
        name=${name%/}
        case " $(echo $ORDER) " in
        *" $name "*) ;;
        *)
            echo "Runtime/$name: directory is not in the include order"
            status=1
            ;;
        esac
    done

    # Each include of an engine path from Host/, Runtime/ or bindings/.
    local edges
    edges=$(cd "$root" && grep -rnE --exclude-dir=.git \
        '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<](Runtime|Host|bindings|Classes|Tools|tests)/' \
        Host Runtime bindings 2>/dev/null |
        awk -v order="$ORDER" '
        function layer(path,    parts) {
            # path is the file or target relative to the root; answers a rank, -1 when unknown
            if (path ~ /^Host\//) return 0
            if (path ~ /^bindings\//) return 1000
            if (path ~ /^Classes\//) return 1001
            if (path ~ /^(Tools|tests)\//) return 2000
            if (path ~ /^Runtime\/textures\/images\//) return rank["textures/images"]
            if (path ~ /^Runtime\//) { split(path, parts, "/"); return (parts[2] in rank) ? rank[parts[2]] : -1 }
            return -1
        }
        BEGIN { n = split(order, o, /[ \n]+/); for (i = 1; i <= n; ++i) rank[o[i]] = i }
        {
            file = $0; sub(/:.*/, "", file)
            rest = substr($0, length(file) + 2); line = rest; sub(/:.*/, "", line)
            target = rest; sub(/^[^"<]*["<]/, "", target); sub(/[">].*/, "", target)
            from = layer(file); to = layer(target)
            if (from < 0 || to < 0) next # unknown directories are reported above
            if (to > from) printf "%s:%s -> %s\n", file, line, target
        }')
    if [ -n "$edges" ]; then
        echo "$edges"
        status=1
    fi
    if [ $status -ne 0 ]; then
        echo "check-include-order: a lower layer includes a higher one (order: Host, $(echo $ORDER), bindings, Classes)" >&2
    fi
    return $status
}

self_test() {
    local tmp
    tmp=$(mktemp -d) || return 2
    trap 'rm -rf "$tmp"' RETURN
    local ok=0
    mkdir -p "$tmp/clean/Runtime/core" "$tmp/clean/Runtime/gfx" "$tmp/clean/Runtime/textures/images" \
        "$tmp/clean/Runtime/textures/formats" "$tmp/clean/Host/gl" "$tmp/clean/bindings"
    printf '#include "Runtime/core/A.h"\n#include "Host/gl/GL.h"\n#include "Runtime/textures/images/I.h"\n' \
        >"$tmp/clean/Runtime/gfx/G.cpp"
    printf '#include "Runtime/gfx/G.h"\n#include "Runtime/textures/images/I.h"\n' >"$tmp/clean/Runtime/textures/formats/T.cpp"
    printf '#include "Runtime/core/A.h"\n' >"$tmp/clean/Runtime/textures/images/I.cpp"
    printf '#include "Runtime/player/P.h"\n' >"$tmp/clean/bindings/B.cpp"
    printf 'set(VELTO_RUNTIME_DIRS core gfx\n    shaders textures player)\n' >"$tmp/clean/CMakeLists.txt"
    if ! out=$(check_tree "$tmp/clean" 2>&1); then
        echo "self-test: the clean tree was refused:"
        echo "$out"
        ok=1
    fi

    cp -r "$tmp/clean" "$tmp/bad"
    printf '#include "Runtime/core/A.h"\n  #  include "Runtime/shaders/S.h"\n' >"$tmp/bad/Runtime/gfx/Up.cpp"
    printf '#include "Runtime/gfx/G.h"\n' >"$tmp/bad/Runtime/textures/images/Up.cpp"
    printf '#include <Runtime/textures/formats/T.h>\n' >"$tmp/bad/Runtime/textures/images/Up2.cpp"
    printf '#include "Runtime/core/A.h"\n' >"$tmp/bad/Host/gl/Up.cpp"
    printf '#include "Classes/Shell.h"\n' >"$tmp/bad/Runtime/core/Up.cpp"
    printf '#include "Classes/Shell.h"\n' >"$tmp/bad/bindings/Up.cpp"
    mkdir -p "$tmp/bad/Runtime/newdir"
    printf 'set(VELTO_RUNTIME_DIRS core shaders gfx)\n' >"$tmp/bad/CMakeLists.txt"
    local expected=(
        "Runtime/gfx/Up.cpp:2 -> Runtime/shaders/S.h"
        "Runtime/textures/images/Up.cpp:1 -> Runtime/gfx/G.h"
        "Runtime/textures/images/Up2.cpp:1 -> Runtime/textures/formats/T.h"
        "Host/gl/Up.cpp:1 -> Runtime/core/A.h"
        "Runtime/core/Up.cpp:1 -> Classes/Shell.h"
        "bindings/Up.cpp:1 -> Classes/Shell.h"
        "Runtime/newdir: directory is not in the include order"
        "CMakeLists.txt: VELTO_RUNTIME_DIRS puts gfx after shaders"
    )
    if out=$(check_tree "$tmp/bad" 2>/dev/null); then
        echo "self-test: the tree with upward includes passed"
        ok=1
    fi
    local edge
    for edge in "${expected[@]}"; do
        if ! grep -qxF "$edge" <<<"$out"; then
            echo "self-test: missing \"$edge\" in:"
            echo "$out"
            ok=1
        fi
    done
    if [ "$(grep -c . <<<"$out")" -ne "${#expected[@]}" ]; then
        echo "self-test: unexpected lines in:"
        echo "$out"
        ok=1
    fi
    [ $ok -eq 0 ] && echo "self-test passed"
    return $ok
}

if [ "${1:-}" = "--self-test" ]; then
    self_test
    exit $?
fi
check_tree "${1:-$(cd "$(dirname "$0")/.." && pwd)}"
status=$?
[ $status -eq 0 ] && echo "include order: no upward edge"
exit $status
