#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer,
# then runs each target for a number of seconds and prints what it did.
#
#   tools/fuzz.sh [options] SECONDS [TARGET...]
#
# TARGET     targa_pipeline, ini, command_line, list_file (default: all four)
# --build D  build folder (default: build-fuzz)
# --jobs N   targets run side by side (default 1)
# --resume   keep the corpus grown by earlier runs instead of starting from the seeds again
#
# Each target starts from a scratch corpus folder, D/corpus/TARGET, filled with its seed corpus
# (fuzz/corpus/TARGET, or tests/data/tga for targa_pipeline) and the saved inputs of past
# findings (tests/data/fuzz/TARGET). A crash, hang (over 30 s), leak, sanitizer report or broken
# property leaves its input in D/findings/TARGET/ and the log in D/logs/TARGET.log, and makes the
# script fail once every target has run. To keep a finding as a regression input, copy it into
# tests/data/fuzz/TARGET/: every test build replays those files.
set -euo pipefail
shopt -s inherit_errexit

repo=$(cd "$(dirname "$0")/.." && pwd)
all_targets=(targa_pipeline ini command_line list_file theme_pack)
build="$repo/build-fuzz"
jobs=1
resume=0
while (($#)); do
    case "$1" in
    --build) build=${2:?--build needs a folder}; shift 2 ;;
    --jobs) jobs=${2:?--jobs needs a number}; shift 2 ;;
    --resume) resume=1; shift ;;
    -h | --help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "unknown option: $1" >&2; exit 2 ;;
    *) break ;;
    esac
done
seconds=${1:-}
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "usage: tools/fuzz.sh [options] SECONDS [TARGET...]" >&2; exit 2; }
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "--jobs needs a positive number" >&2; exit 2; }
shift
targets=("$@")
((${#targets[@]})) || targets=("${all_targets[@]}")
for t in "${targets[@]}"; do
    [[ " ${all_targets[*]} " == *" $t "* ]] || { echo "unknown target: $t" >&2; exit 2; }
done
mkdir -p "$build"
build=$(cd "$build" && pwd)

bash "$repo/tools/setup.sh" clang libclang-rt-14-dev

echo "== build ($build)"
CC=clang CXX=clang++ cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORLIN_FUZZ=ON \
    -DQUORLIN_SANITIZE=ON -DQUORLIN_TESTS=OFF -DQUORLIN_WERROR="${QUORLIN_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}" >/dev/null

seeds() {
    case "$1" in
    targa_pipeline) echo "$repo/tests/data/tga" ;;
    *) echo "$repo/fuzz/corpus/$1" ;;
    esac
}

# The pipeline target writes its input and output files below TMPDIR: keep them in memory.
scratch=$(mktemp -d "$([[ -d /dev/shm && -w /dev/shm ]] && echo /dev/shm || echo /tmp)/quorlin-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_target() {
    local t=$1 corpus="$build/corpus/$1" findings="$build/findings/$1" log="$build/logs/$1.log"
    ((resume)) || rm -rf "$corpus"
    mkdir -p "$corpus" "$findings" "$build/logs" "$scratch/$t"
    cp -r "$(seeds "$t")/." "$corpus/"
    if [[ -d "$repo/tests/data/fuzz/$t" ]]; then cp -r "$repo/tests/data/fuzz/$t/." "$corpus/"; fi
    # Seeds may be read-only; libFuzzer replaces corpus files as it shrinks them.
    chmod -R u+w "$corpus"
    TMPDIR="$scratch/$t" "$build/fuzz/fuzz_$t" "$corpus" -max_total_time="$seconds" -timeout=30 \
        -rss_limit_mb=3072 -print_final_stats=1 -artifact_prefix="$findings/" >"$log" 2>&1
}

# TARGET STATUS: one line from the end of its log.
report() {
    local t=$1 status=$2 log="$build/logs/$1.log" execs cov ft corp verdict
    execs=$(awk '/stat::number_of_executed_units/ {print $NF}' "$log" | tail -n 1)
    read -r cov ft corp < <(grep -E '^#[0-9]+.*cov: ' "$log" | tail -n 1 |
        sed -E 's/.*cov: ([0-9]+) ft: ([0-9]+) corp: ([0-9]+).*/\1 \2 \3/' || true)
    verdict=ok
    if ((status != 0)); then
        verdict="FINDING (exit $status): $(grep -m1 -E '^==[0-9]+==ERROR|^SUMMARY|^fuzz target:|ERROR: libFuzzer' "$log" || echo 'see the log') -> $build/findings/$t/"
    fi
    printf '%-15s %10s execs  cov %5s  ft %6s  corpus %5s  %s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" \
        "${corp:-?}" "$verdict"
}

echo "== fuzzing ${#targets[@]} target(s) for $seconds s each, $jobs at a time (logs in $build/logs)"
declare -A pids statuses
running=0
for t in "${targets[@]}"; do
    if ((running >= jobs)); then
        wait -n || true
        running=$((running - 1))
    fi
    run_target "$t" &
    pids[$t]=$!
    running=$((running + 1))
done
failed=0
for t in "${targets[@]}"; do
    status=0
    wait "${pids[$t]}" || status=$?
    statuses[$t]=$status
    ((status == 0)) || failed=1
done
for t in "${targets[@]}"; do report "$t" "${statuses[$t]}"; done
exit "$failed"
