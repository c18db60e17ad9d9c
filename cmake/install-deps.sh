#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; only what is missing. Nothing missing
# is success for any user; installing needs root.
set -euo pipefail

PACKAGES=(
  # toolchain and build
  build-essential cmake ninja-build pkg-config ccache
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # the stacks a test past its deadline prints
  gdb
  # two FUSE mounts of one sandbox folder in the sandbox claim's tests
  bindfs
  # core services: dense hash maps, SHA-1
  libsparsehash-dev libssl-dev libcurl4-openssl-dev
  # graphics: OpenGL ES through EGL on Mesa, an optional SDL2 window, PNG images
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libsdl2-dev libpng-dev zlib1g-dev
  # the window tests: a virtual X display, a mouse driven into it and its window captured
  xvfb xdotool x11-apps
  # JPEG images; the PNG and JPEG checkers of the codec tests
  libjpeg62-turbo-dev pngcheck libjpeg-turbo-progs
  # the shader-language scanner and grammar
  flex bison
  # text segmentation: the text fields erase and cut whole grapheme clusters
  libicu-dev
  # property lists: Info.plist and the player preferences file
  libplist-dev
  # JSON: the cloud store, the service emulations' answers and the bridges' texts
  nlohmann-json3-dev
  # the embedded scripting runtime (Boehm build), the C# compiler and the 4.x class libraries
  libmono-2.0-dev libmonoboehm-2.0-dev mono-mcs mono-runtime libmono-corlib4.5-cil libmono-system4.0-cil libmono-system-core4.0-cil
  # the JSON benchmark's baseline serializer
  libmono-system-runtime-serialization4.0-cil
  # 2D physics and the polygon tessellator (polygon colliders, traced sprite outlines)
  libbox2d-dev libglu1-mesa-dev
  # glyph rendering of dynamic fonts, and the system and built-in fonts
  libfreetype-dev fonts-dejavu-core fonts-liberation2
  # the audio kit's decoders (tracker modules too) and its spectrum
  libsndfile1-dev libkissfft-dev libopenmpt-dev
  # the audio kit's output through a PulseAudio server; a server of the tests' own, its sinks
  # loaded and unloaded and its sources recorded (pactl, parecord)
  libpulse-dev pulseaudio pulseaudio-utils
  # the 3D physics kit's solver and collision (single precision)
  libbullet-dev
  # the LZMA SDK decoder (C sources) for compressed web streams, and xz for their test data
  lzma-dev xz-utils
  # the peer layer under the multiplayer network code
  libenet-dev
  # the saved statistics record's outside decoder and encoder in the game tests
  protobuf-compiler python3-protobuf
  # fuzz targets (clang's libFuzzer)
  clang libclang-rt-14-dev
  # the format check of changed lines (cmake/check-format.sh)
  clang-format
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

# Installing needs root: a plain user goes through sudo when it is there and may use it, and is
# told what to run as root otherwise.
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    SUDO=(sudo -n)
  elif command -v sudo >/dev/null 2>&1 && [ -t 0 ]; then
    SUDO=(sudo)
  else
    {
      echo "cmake/install-deps.sh: these packages are missing: ${missing[*]}"
      echo "Installing them needs root; run as root (su -, or sudo where it is set up):"
      echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
      echo "then run the make command again."
    } >&2
    exit 1
  fi
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
