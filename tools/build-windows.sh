#!/usr/bin/env bash
# Cross-builds the product for Windows with mingw-w64, over the real Win32 API: 32-bit (the
# product, in build-windows/) or, with "x86_64", 64-bit (in build-windows64/, for a Wine
# without its 32-bit part). Where it builds the program, it also makes the folder that runs as
# it is copied, <build>/Monovue (the program, its language libraries and its pages), and
# <build>/Monovue.zip of it. Targets named after the architecture are built alone (CI's 64-bit
# build makes only what the Wine smoke test starts); MONOVUE_DEBUG_INFO (full, lines or none)
# sets how much debug information it carries, MONOVUE_OPTIMIZE (full or light) how hard it is
# optimised.
# The files of each target compile in batches (cmake/UnityBuild.cmake), which more than halves
# the build's time; MONOVUE_UNITY_BUILD=OFF compiles them one by one.
set -euo pipefail
cd "$(dirname "$0")/.."
architecture=${1:-i686}
case "$architecture" in
  i686) folder=build-windows; compiler=g++-mingw-w64-i686 ;;
  x86_64) folder=build-windows64; compiler=g++-mingw-w64-x86-64 ;;
  *) echo "usage: build-windows.sh [i686|x86_64 [target...]]" >&2; exit 2 ;;
esac
tools/install-dependencies.sh "$compiler"
pugixml=$(tools/fetch-pugixml-source.sh "$folder/_deps")
cmake -S . -B "$folder" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-w64-$architecture.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMONOVUE_PUGIXML_SOURCE_DIR="$pugixml" \
  -DMONOVUE_DEBUG_INFO="${MONOVUE_DEBUG_INFO:-full}" -DMONOVUE_OPTIMIZE="${MONOVUE_OPTIMIZE:-full}" \
  -DMONOVUE_UNITY_BUILD="${MONOVUE_UNITY_BUILD:-ON}" >/dev/null
targets=("${@:2}")
cmake --build "$folder" ${targets[@]+--target "${targets[@]}"}
# The folder a user copies to run the program (its files and nothing else), and a zip of it.
if [ ${#targets[@]} -eq 0 ] || [[ " ${targets[*]} " == *" monovue "* ]]; then
  rm -rf "$folder/Monovue" "$folder/Monovue.zip"
  cmake --install "$folder" --prefix "$folder/Monovue" >/dev/null
  (cd "$folder" && cmake -E tar cf Monovue.zip --format=zip Monovue)
fi
