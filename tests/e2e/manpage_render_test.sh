#!/usr/bin/env bash
# The built manual page renders without a single groff warning, through groff and through man,
# and the program's own version is the version the build and the package carry.
set -euo pipefail
page=$1 page_gz=$2 quorlin=$3 version=$4
export LC_ALL=C.UTF-8 MANWIDTH=80

warnings=$(groff -man -ww -z "$page" 2>&1)
if [[ -n "$warnings" ]]; then
    echo "groff warns about $page:" >&2
    echo "$warnings" >&2
    exit 1
fi
if command -v man >/dev/null; then
    warnings=$(man --warnings -l "$page_gz" 2>&1 >/dev/null)
    if [[ -n "$warnings" ]]; then
        echo "man warns about $page_gz:" >&2
        echo "$warnings" >&2
        exit 1
    fi
    man -l "$page_gz" | grep -q -- '--on-exist=WORD'
fi

said=$("$quorlin" --version | iconv -f UTF-16LE -t UTF-8 | tr -d '\r\n')
if [[ "$said" != "$version" ]]; then
    echo "quorlin --version says '$said'; the build and the package say '$version'" >&2
    exit 1
fi
