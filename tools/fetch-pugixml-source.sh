#!/usr/bin/env bash
# Unpacks Debian's pugixml source package into the given folder (for the Windows cross build,
# which cannot use the host's library). Prints the source tree's path.
set -euo pipefail
dest=${1:?usage: fetch-pugixml-source.sh DEST}
mkdir -p "$dest"
existing=$(find "$dest" -maxdepth 2 -path '*/src/pugixml.cpp' -printf '%h\n' 2>/dev/null | head -1)
if [ -n "$existing" ]; then
  dirname "$existing"
  exit 0
fi
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > /etc/apt/sources.list.d/debian-src.sources
  apt-get update -qq >&2
fi
(cd "$dest" && apt-get source -qq --download-only pugixml >&2)
tarball=$(ls "$dest"/pugixml_*.orig.tar.gz | head -1)
tar -xzf "$tarball" -C "$dest"
dirname "$(dirname "$(find "$dest" -maxdepth 3 -path "*/src/pugixml.cpp" | head -1)")"
