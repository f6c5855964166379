#!/usr/bin/env bash
# The desktop files pass their validators, and an install holds the program, its theme packs,
# the desktop entry, the AppStream data, the icons and the manual, with nothing else in bin/.
set -euo pipefail
build=$1 source=$2
id=org.velmoran.Quorlin
appstreamcli validate --no-net "$source/data/$id.metainfo.xml"
desktop-file-validate "$source/data/$id.desktop"

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
expected=(
    bin/quorlin
    share/quorlin/gfx/handdrawn.zip
    share/quorlin/gfx/contrast.zip
    share/applications/$id.desktop
    share/metainfo/$id.metainfo.xml
    share/icons/hicolor/scalable/apps/$id.svg
    share/doc/quorlin/manual.html
)
for side in 16 24 32 48 64 128 256 512; do
    expected+=("share/icons/hicolor/${side}x${side}/apps/$id.png")
done
status=0
for file in "${expected[@]}"; do
    [[ -s "$prefix/$file" ]] || { echo "missing from the install: $file" >&2; status=1; }
done
# Each PNG icon is as wide as its folder says (the width is bytes 16 to 19 of a PNG).
for side in 16 24 32 48 64 128 256 512; do
    width=$(od -An -tu1 -j16 -N4 "$prefix/share/icons/hicolor/${side}x${side}/apps/$id.png" |
            awk '{print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4}')
    [[ "$width" == "$side" ]] || { echo "icon ${side}x${side} is $width wide" >&2; status=1; }
done
extra=$(find "$prefix/bin" -mindepth 1 ! -name quorlin)
[[ -z "$extra" ]] || { echo "unexpected beside the program: $extra" >&2; status=1; }
# The installed metainfo and desktop entry still validate where they landed.
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null
desktop-file-validate "$prefix/share/applications/$id.desktop"
exit $status
