#!/usr/bin/env bash
# Builds the physics kit and the cloth thread stress test alone with the thread sanitizer (into
# build/tsan-cloth unless a folder is given) and runs it. Bullet's own libraries are not
# instrumented: races inside them stay invisible, races in the kit and in Bullet's inline headers
# are reported.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
out=${1:-$root/build/tsan-cloth}
mkdir -p "$out"
g++ -std=c++17 -O1 -g -fsanitize=thread -I"$root" $(pkg-config --cflags bullet) \
    "$root"/Host/physicskit/*.cpp "$root"/tests/physicskit/tsan/ClothThreadStress.cpp \
    -o "$out/cloth_thread_stress" $(pkg-config --libs bullet) -lgtest -lgtest_main -pthread
TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" "$out/cloth_thread_stress"
