#!/usr/bin/env bash
# Cross-builds the product for 32-bit Windows with mingw-w64, over the real Win32 API.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-dependencies.sh g++-mingw-w64-i686
pugixml=$(tools/fetch-pugixml-source.sh build-windows/_deps)
cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
  -DCMAKE_BUILD_TYPE=Release -DMONOVUE_PUGIXML_SOURCE_DIR="$pugixml" >/dev/null
cmake --build build-windows
