#!/usr/bin/env bash
# Times quorlin against bench_floor, the plain FreeImage load/convert/save loop, on a corpus of
# Targa files made from photographs; then the peak memory of both on one 4000x3000 32-bit file,
# then the hot-function benchmarks and the window's file list with 100 000 rows.
#
#   bench/run.sh [--reps N] [--quick]
#
# --reps N   timed repetitions of every run (default 5; the median counts)
# --quick    2 repetitions (unless --reps is given) and short hot-function benchmarks
#
# Builds into build-bench/ (Release). The corpus is made once into bench/.corpus from the photos
# of a Debian wallpaper package (downloaded with apt-get download, never installed); delete that
# folder to make it again. Set QUORLIN_BENCH_PHOTOS to a folder of JPEG photos to use those
# instead: the largest becomes the 4000x3000 file, the next six the corpus.
set -euo pipefail
shopt -s inherit_errexit

repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build-bench"
corpus="$repo/bench/.corpus"
work="$build/bench-out"

reps=""
quick=0
while (($#)); do
    case "$1" in
    --reps) reps=${2:?--reps needs a number}; shift 2 ;;
    --reps=*) reps=${1#--reps=}; shift ;;
    --quick) quick=1; shift ;;
    -h | --help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done
if [[ -z "$reps" ]]; then reps=$((quick ? 2 : 5)); fi
[[ "$reps" =~ ^[1-9][0-9]*$ ]] || { echo "--reps needs a positive number" >&2; exit 2; }

# The quorlin runs, each timed against the same floor: a name, then the extra options after
# "-q -i CORPUS -o OUT". Add a run with one more add_run line.
run_names=()
run_options=()
add_run() {
    local name=$1
    shift
    run_names+=("$name")
    run_options+=("$(printf '%q ' "$@")")
}
add_run default
add_run jobs1 --jobs=1
add_run resize50 --width=50 --width-unit=percent --height=50 --height-unit=percent
add_run rotate90 --rotation=90
add_run frame+text --fr-solid-left=20 --fr-solid-right=20 --fr-solid-top=20 --fr-solid-bottom=20 \
    --fr-solid-top-color=FFFFFF '--wm-text=Velmoran Tarvelin (c) %yyyy% %filename%'

# --- tools and build ----------------------------------------------------------------------------
if [[ ! -x /usr/bin/time ]] || ! dpkg-query -W -f='${Status}' libbenchmark-dev 2>/dev/null | grep -q 'ok installed'; then
    if ((EUID != 0)); then
        echo "missing packages: run as root once, or install: time libbenchmark-dev" >&2
        exit 2
    fi
    bash "$repo/tools/setup.sh" time libbenchmark-dev
fi

echo "== build ($build)"
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORLIN_BENCH=ON -DQUORLIN_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target quorlin bench_floor bench_corpus bench_hot bench_window >/dev/null
quorlin="$build/src/quorlin"
floor="$build/bench/bench_floor"

# --- corpus -------------------------------------------------------------------------------------
make_corpus() {
    local tmp photos=() large
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"; trap - RETURN' RETURN
    if [[ -n "${QUORLIN_BENCH_PHOTOS:-}" ]]; then
        mapfile -t photos < <(find "$QUORLIN_BENCH_PHOTOS" -type f -iname '*.jp*g' -printf '%s %p\n' |
            sort -rn | head -n 7 | cut -d' ' -f2-)
        large=${photos[0]}
        photos=("${photos[@]:1}")
    else
        echo "== downloading mate-backgrounds (not installed, only unpacked into $tmp)"
        # As root apt would hand the download to its own user, who cannot write into this folder.
        (cd "$tmp" && apt-get download -q -o APT::Sandbox::User="$(id -un)" mate-backgrounds >/dev/null)
        dpkg-deb -x "$tmp"/mate-backgrounds_*.deb "$tmp/pkg"
        local dir="$tmp/pkg/usr/share/backgrounds/mate"
        # Camera photographs with fine detail, from several cameras.
        large="$dir/abstract/Elephants_5640x3172.jpg"
        for name in Blinds Dune Storm Wood RainDrops YellowFlower; do
            photos+=("$dir/nature/$name.jpg")
        done
    fi
    ((${#photos[@]} > 0)) || { echo "no photos found for the corpus" >&2; return 1; }
    rm -rf "$corpus.tmp"
    "$build/bench/bench_corpus" "$corpus.tmp" "$large" "${photos[@]}"
    rm -rf "$corpus"
    mv "$corpus.tmp" "$corpus"
}
if [[ ! -d "$corpus/set" || ! -d "$corpus/large" ]]; then make_corpus; fi
set_dir="$corpus/set"
large_dir="$corpus/large"
files=$(find "$set_dir" -type f -name '*.tga' | wc -l)
echo "== corpus: $files files, $(du -sm "$set_dir" | cut -f1) MB in $set_dir; $(ls "$large_dir")"

# --- timing -------------------------------------------------------------------------------------
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
divide() { awk -v a="$1" -v b="$2" -v f="$3" 'BEGIN {printf f, a / b}'; }

# Sets cmd to the quorlin command of run INDEX from INPUT into OUTPUT.
quorlin_command() {
    local -a extra
    eval "extra=(${run_options[$1]})"
    cmd=("$quorlin" -q -i "$2" -o "$3" "${extra[@]}")
}

# Runs a command into a fresh output folder OUT and prints its wall time and its CPU time (user
# and system) in milliseconds; fails when the command fails or writes fewer JPEG files than the
# corpus holds. The CPU time is the steadier figure on a machine that is busy with other work.
timed() { # OUT COMMAND...
    local out=$1 report wall user sys written TIMEFORMAT='%3R %3U %3S'
    shift
    rm -rf "$out"
    mkdir -p "$out"
    report=$({ time "$@" >/dev/null 2>&3; } 3>&2 2>&1) || { echo "failed: $*" >&2; return 1; }
    written=$(find "$out" -type f -name '*.jpg' | wc -l)
    ((written == files)) || { echo "wrote $written of $files files: $*" >&2; return 1; }
    read -r wall user sys <<<"$report"
    awk -v w="$wall" -v u="$user" -v s="$sys" 'BEGIN {printf "%d %d\n", w * 1000, (u + s) * 1000}'
}

# Warm the page cache so that the first repetition reads the corpus as the others do.
cat "$set_dir"/*/*.tga >/dev/null

# One untimed pass of each, so that the first timed repetition finds libraries and output
# folders as the later ones do.
timed "$work/out" "$floor" "$set_dir" "$work/out" >/dev/null
for i in "${!run_names[@]}"; do
    quorlin_command "$i" "$set_dir" "$work/out"
    timed "$work/out" "${cmd[@]}" >/dev/null
done

echo "== timing, $reps repetitions, each run alternating with the floor"
floor_wall=() floor_cpu=()
declare -A run_wall run_cpu
for ((rep = 1; rep <= reps; rep++)); do
    # Odd repetitions time the floor first, even ones last, so neither side always runs first.
    if ((rep % 2)); then
        result=$(timed "$work/out" "$floor" "$set_dir" "$work/out")
        read -r wall cpu <<<"$result"
        floor_wall+=("$wall") floor_cpu+=("$cpu")
    fi
    for i in "${!run_names[@]}"; do
        quorlin_command "$i" "$set_dir" "$work/out"
        result=$(timed "$work/out" "${cmd[@]}")
        read -r wall cpu <<<"$result"
        run_wall[$i]+=" $wall" run_cpu[$i]+=" $cpu"
    done
    if ((rep % 2 == 0)); then
        result=$(timed "$work/out" "$floor" "$set_dir" "$work/out")
        read -r wall cpu <<<"$result"
        floor_wall+=("$wall") floor_cpu+=("$cpu")
    fi
done

# NAME WALL_MEDIAN CPU_MEDIAN [RATIOS]
report_line() {
    printf '%-10s wall %6s ms = %6s ms/file   cpu %6s ms = %6s ms/file%s\n' "$1" "$2" \
        "$(divide "$2" "$files" %.2f)" "$3" "$(divide "$3" "$files" %.2f)" "${4:-}"
}
echo "(medians over $files files; every repetition's wall times in brackets)"
fw=$(median "${floor_wall[@]}") fc=$(median "${floor_cpu[@]}")
report_line floor "$fw" "$fc" "   [${floor_wall[*]}]"
for i in "${!run_names[@]}"; do
    read -ra walls <<<"${run_wall[$i]}"
    read -ra cpus <<<"${run_cpu[$i]}"
    w=$(median "${walls[@]}") c=$(median "${cpus[@]}")
    report_line "${run_names[$i]}" "$w" "$c" \
        "   [${walls[*]}]   ratio to floor: wall $(divide "$w" "$fw" %.3f), cpu $(divide "$c" "$fc" %.3f)"
done

# --- peak memory --------------------------------------------------------------------------------
peak_mb() { # COMMAND...: prints the peak resident set size in MB
    local report
    report=$(/usr/bin/time -v "$@" 2>&1 >/dev/null) || { echo "failed: $*" >&2; return 1; }
    awk -F': ' '/Maximum resident set size/ {printf "%.1f", $2 / 1024}' <<<"$report"
}
echo "== peak resident memory on $(ls "$large_dir")"
rm -rf "$work/out" && mkdir -p "$work/out"
peak=$(peak_mb "$floor" "$large_dir" "$work/out")
printf '%-10s %7s MB\n' floor "$peak"
for i in "${!run_names[@]}"; do
    rm -rf "$work/out" && mkdir -p "$work/out"
    quorlin_command "$i" "$large_dir" "$work/out"
    peak=$(peak_mb "${cmd[@]}")
    printf '%-10s %7s MB\n' "${run_names[$i]}" "$peak"
done

# --- hot functions ------------------------------------------------------------------------------
echo "== hot functions"
rle=$(find "$set_dir" -path '*1920x1080*' -name '*_24rle.tga' | sort | head -n 1)
hot_flags=()
if ((quick)); then hot_flags+=(--benchmark_min_time=0.05); fi
"$build/bench/bench_hot" "${hot_flags[@]}" "$rle"
echo "== window file list"
"$build/bench/bench_window" "${hot_flags[@]}"
rm -rf "$work"
