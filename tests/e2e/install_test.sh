#!/usr/bin/env bash
# The installed program finds its run module and converts from any folder, and finds its
# window module.
set -euo pipefail
build=$1 samples=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
mkdir "$prefix/out"
cd /
"$prefix/bin/quorlin" -q -i "$samples" -o "$prefix/out" >/dev/null
test -f "$prefix/out/nested/deeper/rle-24bit.jpg"
# The installed window module loads too: screenshot mode draws offscreen without a display.
mkdir "$prefix/shots"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/quorlin" -T "$prefix/shots"
test -s "$prefix/shots/quorlin1.jpg"
test -s "$prefix/shots/quorlin1x.jpg"
