#!/usr/bin/env bash
# A batch shared among runs (--shard=K/N): N shards started side by side with GNU parallel give
# the same output tree, byte for byte, as one run of the whole batch:
# - a counter in the mask, with files that do not load among the first ones (one run does not
#   count them, so every shard has to know about them);
# - names that several inputs share under --on-exist=rename, overwrite and skip, with the
#   counter in the watermark text, so that each file's bytes depend on its place in the batch.
# Each shard's --report holds its own rows, and malformed values are refused.
# Skips (77) when GNU parallel is missing.
#   shard_e2e.sh BINARY TGA_DIR
set -euo pipefail
binary=$(realpath "$1")
tga=$(realpath "$2")
command -v parallel >/dev/null || { echo "skipped: GNU parallel is not installed"; exit 77; }

work=$(mktemp -d)
trap '[[ -n ${KEEP_WORK:-} ]] || rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# 60 inputs in three folders; the Targa test files hold some that do not load. "same/" holds
# copies under the names of files in "a/", so without subfolders in the output they collide.
mkdir -p "$work/in/a" "$work/in/b/deeper" "$work/in/same"
files=("$tga"/*.tga)
for k in $(seq 0 59); do
    src=${files[k % ${#files[@]}]}
    case $((k % 3)) in
    0) cp "$src" "$work/in/a/$k-$(basename "$src")" ;;
    1) cp "$src" "$work/in/b/deeper/$k-$(basename "$src")" ;;
    2) cp "$src" "$work/in/same/$((k - 2))-$(basename "${files[(k - 2) % ${#files[@]}]}")" ;;
    esac
done
[[ $(find "$work/in" -type f | wc -l) -eq 60 ]] || fail "the tree does not hold 60 files"

shards=4
# Runs the batch once into one/ and as $shards shards into shards/, and compares the trees.
compare() {
    local name=$1
    shift
    rm -rf "$work/one" "$work/shards"
    mkdir -p "$work/one" "$work/shards"
    set +e
    "$binary" -i "$work/in/" -o "$work/one" -q "$@" "--report=$work/report-one" >"$work/one.log" 2>&1
    local single=$?
    parallel --quote --jobs "$shards" "$binary" -i "$work/in/" -o "$work/shards" -q "$@" \
        --shard={}/$shards "--report=$work/shards/../report-{}.tsv" ::: $(seq "$shards") >"$work/shards.log" 2>&1
    set -e
    # Some inputs do not load, so one run ends with 1; so does at least one shard.
    [[ $single -eq 1 ]] || fail "$name: one run ended with $single: $(cat "$work/one.log")"
    diff -r "$work/one" "$work/shards" >"$work/diff.log" 2>&1 ||
        fail "$name: the shards' tree differs from one run's: $(head -20 "$work/diff.log")"
    local count
    count=$(find "$work/one" -type f | wc -l)
    [[ $count -gt 20 ]] || fail "$name: only $count outputs"
    # Every listed file is in exactly one shard's report, with the outcome one run gives it (the
    # milliseconds aside).
    sort "$work"/report-*.tsv | cut -f1-4,6- | sed "s|$work/shards/|OUT/|" >"$work/shard-rows"
    sort "$work/report-one" | cut -f1-4,6- | sed "s|$work/one/|OUT/|" >"$work/one-rows"
    diff "$work/one-rows" "$work/shard-rows" >"$work/diff.log" ||
        fail "$name: the shards' reports differ from one run's: $(head -20 "$work/diff.log")"
    rm -f "$work"/report-*
    echo "ok: $name ($count outputs)"
}

compare "counter in the mask" --filename-mask="%filename%_%n%.%ext%"
mark=("--wm-text=No. %n%" --wm-font-size=9)
compare "shared names, rename" --no-subfolders --on-exist=rename "${mark[@]}"
compare "shared names, overwrite" --no-subfolders --on-exist=overwrite "${mark[@]}"
# Skip: half the names are there before the batch.
mkdir -p "$work/before"
compare_skip() {
    rm -rf "$work/one" "$work/shards"
    "$binary" -i "$work/in/a/" -o "$work/before" -q --no-subfolders >/dev/null 2>&1 || true
    cp -r "$work/before" "$work/one"
    cp -r "$work/before" "$work/shards"
    "$binary" -i "$work/in/" -o "$work/one" -q --no-subfolders --on-exist=skip "${mark[@]}" >/dev/null 2>&1 || true
    parallel --quote --jobs "$shards" "$binary" -i "$work/in/" -o "$work/shards" -q --no-subfolders --on-exist=skip \
        "${mark[@]}" --shard={}/$shards ::: $(seq "$shards") >/dev/null 2>&1 || true
    diff -r "$work/one" "$work/shards" >"$work/diff.log" 2>&1 ||
        fail "shared names, skip: the trees differ: $(head -20 "$work/diff.log")"
    echo "ok: shared names, skip"
}
compare_skip

# A shard with no file of its own ends without fault.
mkdir -p "$work/few" "$work/few-out"
cp "$tga/kde-rgba.tga" "$work/few/"
"$binary" -i "$work/few/" -o "$work/few-out" -q --shard=3/5 || fail "an empty shard did not end with 0"
[[ -z $(ls "$work/few-out") ]] || fail "an empty shard wrote something"

for bad in 0/4 5/4 4 1/0 x/2 "1/4x" "-1/4" "1/ 4" 1/2/3; do
    set +e
    "$binary" -i "$work/few/" -o "$work/few-out" "--shard=$bad" >"$work/bad.out" 2>&1
    status=$?
    # Redirected, the program writes its lines in UTF-16.
    out=$(iconv -f UTF-16LE -t UTF-8 "$work/bad.out")
    set -e
    [[ $status -eq 2 && $out == *"Error: Invalid shard value"* ]] ||
        fail "--shard=$bad ended with $status: $out"
done
echo "ok: malformed values refused"
