#!/usr/bin/env bash
# The installed program finds its run modules and converts from any folder: a plain run, which
# loads no toolkit library, and a run that draws a frame and a text watermark; it finds its
# window module and, in share/quorlin/lang, its language files too.
set -euo pipefail
build=$1 samples=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
mkdir "$prefix/out" "$prefix/drawn"
cd /
LD_DEBUG=files "$prefix/bin/quorlin" -q -i "$samples" -o "$prefix/out" >/dev/null 2>"$prefix/trace"
test -f "$prefix/out/nested/deeper/rle-24bit.jpg"
grep -q 'file=libfreeimage' "$prefix/trace"
if grep -E 'file=[^ ]*lib(Qt6|icu)' "$prefix/trace"; then
    echo "a plain run loaded the toolkit" >&2
    exit 1
fi
"$prefix/bin/quorlin" -q -i "$samples" -o "$prefix/drawn" --fr-solid-left=4 --wm-text=Hi >/dev/null
test -f "$prefix/drawn/nested/deeper/rle-24bit.jpg"
# A German locale gives the German summary (the console writes UTF-16LE into a pipe).
for code in de es fr pt_BR; do test -s "$prefix/share/quorlin/lang/$code.ini"; done
mkdir "$prefix/german"
LC_ALL= LC_MESSAGES= LANG=de_DE.UTF-8 "$prefix/bin/quorlin" -i "$samples/flat-24bit.tga" -o "$prefix/german" |
    iconv -f UTF-16LE -t UTF-8 | grep -q "Konvertierung abgeschlossen"
# The manual page comes along; the Debian documents only go into the package.
gzip -t "$prefix/share/man/man1/quorlin.1.gz"
test ! -e "$prefix/share/doc/quorlin/changelog.Debian.gz"
# The installed window module loads too: screenshot mode draws offscreen without a display.
mkdir "$prefix/shots"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/quorlin" -T "$prefix/shots"
test -s "$prefix/shots/quorlin1.jpg"
test -s "$prefix/shots/quorlin1x.jpg"
