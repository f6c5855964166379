#!/usr/bin/env bash
# The installed program finds its run module and converts from any folder.
set -euo pipefail
build=$1 samples=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
mkdir "$prefix/out"
cd /
"$prefix/bin/quorlin" -q -i "$samples" -o "$prefix/out" >/dev/null
test -f "$prefix/out/nested/deeper/rle-24bit.jpg"
# The manual page comes along; the Debian documents only go into the package.
gzip -t "$prefix/share/man/man1/quorlin.1.gz"
test ! -e "$prefix/share/doc/quorlin/changelog.Debian.gz"
