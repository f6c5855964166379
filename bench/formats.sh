#!/usr/bin/env bash
# Times quorlin writing PNG and WebP against ImageMagick's mogrify on the same Targa corpus, at
# matched settings: PNG at zlib level 6 with the encoder's default (adaptive) filtering
# (mogrify -quality 65), lossy WebP at quality 90. Each pair is timed in turn by farm-bench, on
# one core (quorlin --jobs=1, mogrify with one thread, both pinned to processor 0) and on two
# (quorlin's default jobs, mogrify with two threads); the ratio quorlin / mogrify is the figure
# (below 1: quorlin is faster).
#
#   bench/formats.sh [--runs N] [--binary QUORLIN] [--corpus DIR]
#
# --runs N        paired runs of each comparison (default 5; the median counts)
# --binary FILE   the quorlin to time (default: build-bench/src/quorlin, built by bench/run.sh)
# --corpus DIR    a folder of Targa files, searched with its subfolders (default: the corpus
#                 bench/run.sh makes, bench/.corpus/set)
set -euo pipefail
shopt -s inherit_errexit

repo=$(cd "$(dirname "$0")/.." && pwd)
runs=5
binary="$repo/build-bench/src/quorlin"
corpus="$repo/bench/.corpus/set"
while (($#)); do
    case "$1" in
    --runs) runs=${2:?--runs needs a number}; shift 2 ;;
    --binary) binary=${2:?--binary needs a file}; shift 2 ;;
    --corpus) corpus=${2:?--corpus needs a folder}; shift 2 ;;
    -h | --help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done
[[ -x "$binary" ]] || { echo "no quorlin at $binary: run bench/run.sh once, or give --binary" >&2; exit 2; }
[[ -d "$corpus" ]] || { echo "no corpus at $corpus: run bench/run.sh once, or give --corpus" >&2; exit 2; }
for tool in mogrify farm-bench; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (mogrify: apt-get install imagemagick)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# mogrify takes files, not folders: one flat list for both sides.
mkdir -p "$work/in"
n=0
while IFS= read -r -d '' f; do
    ln -s "$f" "$work/in/$((n++)).tga"
done < <(find "$corpus" -type f -name '*.tga' -print0 | sort -z)
echo "== corpus: $n Targa files from $corpus ($(du -shL "$work/in" | cut -f1))"
echo "== quorlin: $binary; $(mogrify -version | head -n 1)"

compare() { # NAME PIN QUORLIN_OPTIONS MOGRIFY_THREADS MOGRIFY_OPTIONS
    local name=$1 pin=$2 ours=$3 threads=$4 theirs=$5
    mkdir -p "$work/q" "$work/m"
    echo "== $name"
    # shellcheck disable=SC2086 # the option strings are word lists
    farm-bench -n "$runs" --warmup 1 --pin "$pin" --timeout 3000 \
        --vs "env MAGICK_THREAD_LIMIT=$threads OMP_NUM_THREADS=$threads sh -c 'exec mogrify -path $work/m $theirs $work/in/*.tga'" \
        -- "$binary" -q -i "$work/in" -o "$work/q" $ours
}

compare "png, one core" 0 "--jobs=1 -c png --png-compression=zlib6" 1 "-format png -quality 65"
compare "png, two cores" 0,1 "-c png --png-compression=zlib6" 2 "-format png -quality 65"
compare "webp q90, one core" 0 "--jobs=1 -c webp --webp-lossy --webp-quality=90" 1 "-format webp -quality 90"
compare "webp q90, two cores" 0,1 "-c webp --webp-lossy --webp-quality=90" 2 "-format webp -quality 90"
