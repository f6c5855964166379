#!/usr/bin/env bash
# Builds the Debian package quorlin_<version>-<release>_<arch>.deb from a Release tree in
# build-package/ (tests off, Debian's hardening flags) and prints its path.
#   tools/package.sh          build the package
#   tools/package.sh --check  also: lintian must report no error; apt-get installs the package,
#                             the installed quorlin converts examples/samples and shows its
#                             manual page; then the package is removed again (needs root)
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
[[ "${1:-}" == "--check" ]] && check=1

extra=(dpkg-dev file)
((check)) && extra+=(lintian)
bash tools/setup.sh "${extra[@]}"

dir=build-package
# The compiler and linker flags Debian builds its own packages with (-O2, all hardening);
# the Release type adds only NDEBUG to them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" \
    -DQUORLIN_TESTS=OFF -DQUORLIN_FUZZ=OFF -DQUORLIN_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" >/dev/null
rm -f "$dir"/quorlin_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(ls "$dir"/quorlin_*.deb)
deb=$(realpath "$deb")

if ((check)); then
    # Errors fail the check; warnings are printed for the record.
    lintian --fail-on error "$deb" || {
        echo "error: lintian reports errors for $deb" >&2
        exit 1
    }
    if dpkg-query -W -f='${Status}' quorlin 2>/dev/null | grep -q "install ok installed"; then
        echo "error: quorlin is installed already; remove it before the check" >&2
        exit 1
    fi
    out=$(mktemp -d)
    trap 'apt-get remove -y quorlin >/dev/null 2>&1 || true; rm -rf "$out"' EXIT
    DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" >/dev/null
    samples=$PWD/examples/samples
    (cd / && /usr/bin/quorlin -q -i "$samples" -o "$out" >/dev/null)
    # A text watermark needs the fonts and Qt's offscreen platform that the package depends on.
    mkdir "$out/stamped"
    (cd / && /usr/bin/quorlin -q -i "$samples/flat-24bit.tga" -o "$out/stamped" --wm-text=%n% >/dev/null)
    test -s "$out/stamped/flat-24bit.jpg"
    want=$(find "$samples" -name '*.tga' | wc -l)
    got=$(find "$out" -path "$out/stamped" -prune -o -name '*.jpg' -print | wc -l)
    if ((got != want)); then
        echo "error: the installed quorlin wrote $got JPEG files for $want samples" >&2
        exit 1
    fi
    # The language files come along: a German locale gives the German summary.
    mkdir "$out/german"
    (cd / && LC_ALL= LC_MESSAGES= LANG=de_DE.UTF-8 /usr/bin/quorlin -i "$samples/flat-24bit.tga" -o "$out/german" |
        iconv -f UTF-16LE -t UTF-8 | grep -q "Konvertierung abgeschlossen") || {
        echo "error: the installed quorlin does not speak German under LANG=de_DE.UTF-8" >&2
        exit 1
    }
    man -P cat quorlin 2>/dev/null | grep -q -- '--on-exist' || {
        echo "error: man quorlin does not show the installed manual page" >&2
        exit 1
    }
    echo "check passed: lintian without errors; the installed quorlin converted $got of $want samples"
fi
echo "$deb"
