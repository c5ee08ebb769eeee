#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing. With
# --no-recommends first, the named packages come without the packages they only recommend.
set -euo pipefail
recommends=()
if [ "${1:-}" = "--no-recommends" ]; then
  recommends=(--no-install-recommends)
  shift
fi
packages=(g++ cmake ninja-build pkg-config libpugixml-dev libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libjpeg-dev binutils-mingw-w64-i686
  nlohmann-json3-dev libcpp-httplib-dev "$@")
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${recommends[@]}" "${missing[@]}" >/dev/null
