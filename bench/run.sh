#!/usr/bin/env bash
# Times quorlin against bench_floor, the plain FreeImage load/convert/save loop, on a corpus of
# Targa files made from photographs; then the frame and the watermarks (a text naming each file, a
# fixed text and a picture, which later runs take from the cache of layers) on the 640x480 files
# of each pixel type against a plain conversion of the same files; then one 640x480 file
# converted by a process of each, plainly and with the drawing; then the peak memory of both on
# one 4000x3000 32-bit file, then the hot-function benchmarks and the window's file list with
# 100 000 rows.
#
#   bench/run.sh [--reps N] [--type-reps N] [--one-reps N] [--runs NAME,...] [--parts NAME,...]
#                [--quick] [--instructions]
#
# --reps N        timed repetitions of every corpus run (default 5; the median counts)
# --runs NAMES    only these quorlin runs (default, jobs1, resize50, rotate90, frame+text)
# --type-reps N   timed repetitions of the pixel-type runs (default 9)
# --one-reps N    timed repetitions of the one-file conversion (default 21)
# --parts NAMES   only these parts (corpus, types, one, memory, hot; default all)
# --quick         2, 5 and 5 repetitions (unless given) and short hot-function benchmarks
# --instructions  also count the instructions of the floor and of one worker on a part of the
#                 corpus with valgrind's callgrind (slow: about two minutes)
#
# Builds into build-bench/ (Release). The corpus is made once into bench/.corpus from the photos
# of a Debian wallpaper package (downloaded with apt-get download, never installed); it is made
# again when its recipe changes, and deleting that folder makes it again too. Set
# QUORLIN_BENCH_PHOTOS to a folder of JPEG photos to use those instead: the largest becomes the
# 4000x3000 file, the next thirteen the corpus.
set -euo pipefail
shopt -s inherit_errexit

repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build-bench"
corpus="$repo/bench/.corpus"
work="$build/bench-out"
export XDG_CACHE_HOME="$work/cache"

reps=""
type_reps=""
one_reps=""
only=""
parts=""
quick=0
instructions=0
while (($#)); do
    case "$1" in
    --reps) reps=${2:?--reps needs a number}; shift 2 ;;
    --reps=*) reps=${1#--reps=}; shift ;;
    --type-reps) type_reps=${2:?--type-reps needs a number}; shift 2 ;;
    --type-reps=*) type_reps=${1#--type-reps=}; shift ;;
    --one-reps) one_reps=${2:?--one-reps needs a number}; shift 2 ;;
    --one-reps=*) one_reps=${1#--one-reps=}; shift ;;
    --runs) only=${2:?--runs needs names}; shift 2 ;;
    --runs=*) only=${1#--runs=}; shift ;;
    --parts) parts=${2:?--parts needs names}; shift 2 ;;
    --parts=*) parts=${1#--parts=}; shift ;;
    --quick) quick=1; shift ;;
    --instructions) instructions=1; shift ;;
    -h | --help) sed -n '2,27p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done
if [[ -z "$reps" ]]; then reps=$((quick ? 2 : 5)); fi
if [[ -z "$type_reps" ]]; then type_reps=$((quick ? 5 : 9)); fi
if [[ -z "$one_reps" ]]; then one_reps=$((quick ? 5 : 21)); fi
for n in "$reps" "$type_reps" "$one_reps"; do
    [[ "$n" =~ ^[1-9][0-9]*$ ]] || { echo "--reps, --type-reps and --one-reps need a positive number" >&2; exit 2; }
done
# wanted NAME: whether that part of the measurements runs.
wanted() { [[ -z "$parts" || ",$parts," == *",$1,"* ]]; }

# The drawing the frame+text runs do: a 20-pixel frame with a white top band, and a text watermark
# that names the file, so each file draws its own. The frame+fixed runs stamp a text without
# placeholders, which a run draws once and later runs take from the cache of layers (warm after
# the first pass; the cache is the bench's own, $work/cache). The frame+image runs stamp a
# 200x32 picture with alpha (made from a test file when the build is done), which a run reads
# once and later runs take from the same cache.
frame_options=(--fr-solid-left=20 --fr-solid-right=20 --fr-solid-top=20 --fr-solid-bottom=20
    --fr-solid-top-color=FFFFFF)
text_options=('--wm-text=Velmoran Tarvelin (c) %yyyy% %filename%')
fixed_text_options=('--wm-text=Velmoran Tarvelin (c) 2026')

# The quorlin runs, each timed against the same floor: a name, then the extra options after
# "-q -i CORPUS -o OUT". Add a run with one more add_run line.
run_names=()
run_options=()
add_run() {
    local name=$1
    shift
    [[ -z "$only" || ",$only," == *",$name,"* ]] || return 0
    run_names+=("$name")
    run_options+=("$(printf '%q ' "$@")")
}
add_run default
add_run jobs1 --jobs=1
add_run resize50 --width=50 --width-unit=percent --height=50 --height-unit=percent
add_run rotate90 --rotation=90
add_run frame+text "${frame_options[@]}" "${text_options[@]}"

# --- tools and build ----------------------------------------------------------------------------
tools=(time libbenchmark-dev)
if ((instructions)); then tools+=(valgrind); fi
missing=()
for p in "${tools[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    if ((EUID != 0)); then
        echo "missing packages: run as root once, or install: ${missing[*]}" >&2
        exit 2
    fi
    bash "$repo/tools/setup.sh" "${missing[@]}"
fi

echo "== build ($build)"
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORLIN_BENCH=ON -DQUORLIN_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target quorlin bench_floor bench_corpus bench_hot bench_window >/dev/null
quorlin="$build/src/quorlin"
floor="$build/bench/bench_floor"
rm -rf "$work/mark" && mkdir -p "$work/mark"
"$quorlin" -q -c png -i "$repo/tests/data/tga/pillow-200x32_rgba_tl_rle.tga" -o "$work/mark"
image_options=("--wm-image=$work/mark/pillow-200x32_rgba_tl_rle.png")

# --- corpus -------------------------------------------------------------------------------------
# Names what make_corpus makes; a corpus made by another recipe is made again.
recipe="13 photos; 1920x1080 and 640x480 with a detail view at 640x480; 6 variants; 4000x3000"
make_corpus() {
    local tmp photos=() large
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"; trap - RETURN' RETURN
    if [[ -n "${QUORLIN_BENCH_PHOTOS:-}" ]]; then
        mapfile -t photos < <(find "$QUORLIN_BENCH_PHOTOS" -type f -iname '*.jp*g' -printf '%s %p\n' |
            sort -rn | head -n 14 | cut -d' ' -f2-)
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
        for name in Aqua Blinds Dune FreshFlower Garden GreenMeadow LadyBird RainDrops Storm TwoWings \
            Wood YellowFlower; do
            photos+=("$dir/nature/$name.jpg")
        done
        photos+=("$dir/abstract/Elephants_3840x2160.jpg")
    fi
    ((${#photos[@]} > 0)) || { echo "no photos found for the corpus" >&2; return 1; }
    rm -rf "$corpus.tmp"
    "$build/bench/bench_corpus" "$corpus.tmp" "$large" "${photos[@]}"
    echo "$recipe" >"$corpus.tmp/recipe"
    rm -rf "$corpus"
    mv "$corpus.tmp" "$corpus"
}
if [[ ! -d "$corpus/set" || ! -d "$corpus/large" || "$(cat "$corpus/recipe" 2>/dev/null)" != "$recipe" ]]; then
    make_corpus
fi
set_dir="$corpus/set"
large_dir="$corpus/large"
files=$(find "$set_dir" -type f -name '*.tga' | wc -l)
mpixels=$(for d in "$set_dir"/*x*; do
    n=$(find "$d" -type f -name '*.tga' | wc -l)
    IFS=x read -r w h <<<"${d##*/}"
    echo $((n * w * h))
done | awk '{t += $1} END {printf "%.0f", t / 1e6}')
echo "== corpus: $files files ($(for d in "$set_dir"/*x*; do
    printf '%s of %s, ' "$(find "$d" -type f -name '*.tga' | wc -l)" "${d##*/}"
done)$mpixels Mpixel), $(du -sm "$set_dir" | cut -f1) MB in $set_dir; $(ls "$large_dir")"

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
# and system) in milliseconds and its minor page faults; fails when the command fails or writes
# other than EXPECTED JPEG files. The CPU time is the steadier figure on a machine that is busy
# with other work. /usr/bin/time, which counts the faults, is around both sides alike.
timed() { # OUT EXPECTED COMMAND...
    local out=$1 expected=$2 report wall user sys faults written TIMEFORMAT='%3R %3U %3S'
    shift 2
    rm -rf "$out"
    mkdir -p "$out"
    report=$({ time /usr/bin/time -f %R -o "$out.faults" "$@" >/dev/null 2>&3; } 3>&2 2>&1) ||
        { echo "failed: $*" >&2; return 1; }
    written=$(find "$out" -type f -name '*.jpg' | wc -l)
    ((written == expected)) || { echo "wrote $written of $expected files: $*" >&2; return 1; }
    read -r wall user sys <<<"$report"
    faults=$(tail -n 1 "$out.faults")
    awk -v w="$wall" -v u="$user" -v s="$sys" -v f="$faults" 'BEGIN {printf "%d %d %d\n", w * 1000, (u + s) * 1000, f}'
}

# Warm the page cache so that the first repetition reads the corpus as the others do.
cat "$set_dir"/*/*.tga >/dev/null

if wanted corpus; then
    # One untimed pass of each, so that the first timed repetition finds libraries and output
    # folders as the later ones do. The default run's JPEG files must be the floor's, byte for byte.
    timed "$work/floor" "$files" "$floor" "$set_dir" "$work/floor" >/dev/null
    for i in "${!run_names[@]}"; do
        quorlin_command "$i" "$set_dir" "$work/out"
        timed "$work/out" "$files" "${cmd[@]}" >/dev/null
        if [[ "${run_names[$i]}" == default ]] && ! diff -r -q "$work/floor" "$work/out" >/dev/null; then
            echo "the default run's output differs from the floor's:" >&2
            diff -r -q "$work/floor" "$work/out" | head -n 5 >&2
            exit 1
        fi
    done
    rm -rf "$work/floor"

    echo "== timing, $reps repetitions, each run alternating with the floor"
    floor_wall=() floor_cpu=() floor_faults=()
    declare -A run_wall run_cpu run_faults run_ratio
    time_floor() {
        local result wall cpu faults
        result=$(timed "$work/out" "$files" "$floor" "$set_dir" "$work/out")
        read -r wall cpu faults <<<"$result"
        floor_wall+=("$wall") floor_cpu+=("$cpu") floor_faults+=("$faults")
    }
    for ((rep = 1; rep <= reps; rep++)); do
        # Odd repetitions time the floor first, even ones last, so neither side always runs first.
        if ((rep % 2)); then time_floor; fi
        rep_walls=()
        for i in "${!run_names[@]}"; do
            quorlin_command "$i" "$set_dir" "$work/out"
            result=$(timed "$work/out" "$files" "${cmd[@]}")
            read -r wall cpu faults <<<"$result"
            run_wall[$i]+=" $wall" run_cpu[$i]+=" $cpu" run_faults[$i]+=" $faults"
            rep_walls+=("$wall")
        done
        if ((rep % 2 == 0)); then time_floor; fi
        # The ratio of each run to the floor of its own repetition: steadier than a ratio of medians
        # when the machine's load drifts.
        for i in "${!run_names[@]}"; do
            run_ratio[$i]+=" $(divide "${rep_walls[$i]}" "${floor_wall[-1]}" %.3f)"
        done
    done

    # NAME WALL_MEDIAN CPU_MEDIAN FAULTS_MEDIAN [TEXT]
    report_line() {
        printf '%-10s wall %6s ms = %6s ms/file   cpu %6s ms = %6s ms/file   faults %6s%s\n' "$1" "$2" \
            "$(divide "$2" "$files" %.2f)" "$3" "$(divide "$3" "$files" %.2f)" "$4" "${5:-}"
    }
    echo "(medians over $files files; every repetition's wall times in brackets; minor page faults)"
    fw=$(median "${floor_wall[@]}") fc=$(median "${floor_cpu[@]}") ff=$(median "${floor_faults[@]}")
    report_line floor "$fw" "$fc" "$ff" "   [${floor_wall[*]}]"
    for i in "${!run_names[@]}"; do
        read -ra walls <<<"${run_wall[$i]}"
        read -ra cpus <<<"${run_cpu[$i]}"
        read -ra faults <<<"${run_faults[$i]}"
        read -ra ratios <<<"${run_ratio[$i]}"
        w=$(median "${walls[@]}") c=$(median "${cpus[@]}") f=$(median "${faults[@]}")
        report_line "${run_names[$i]}" "$w" "$c" "$f" "   [${walls[*]}]"
        printf '%-10s ratio to floor: wall %s (paired median %s), cpu %s, faults %s\n' "" \
            "$(divide "$w" "$fw" %.3f)" "$(median "${ratios[@]}")" "$(divide "$c" "$fc" %.3f)" \
            "$(divide "$f" "$ff" %.2f)"
    done
fi

# --- pixel types --------------------------------------------------------------------------------
# The 640x480 files of one pixel type at a time (8-bit grey, 8-bit colour-mapped, 24-bit),
# converted plainly, with the frame, and with the frame and the text watermark. The three runs of
# a type follow each other in every repetition (in turn forwards and backwards), and each drawing
# run is given as a ratio to the plain run of its own repetition.
if wanted types; then
    type_names=(grey map rgb)
    type_variants=(8grey 8map 24)
    draw_names=(plain frame frame+text frame+fixed frame+image)
    draw_options=("" "$(printf '%q ' "${frame_options[@]}")"
        "$(printf '%q ' "${frame_options[@]}" "${text_options[@]}")"
        "$(printf '%q ' "${frame_options[@]}" "${fixed_text_options[@]}")"
        "$(printf '%q ' "${frame_options[@]}" "${image_options[@]}")")
    declare -A type_wall type_cpu type_wall_ratio type_cpu_ratio type_files
    for t in "${!type_names[@]}"; do
        dir="$work/types/${type_names[$t]}"
        rm -rf "$dir" && mkdir -p "$dir"
        find "$set_dir" -path '*640x480*' -name "*_${type_variants[$t]}.tga" -exec ln -s {} "$dir" \;
        type_files[$t]=$(find "$dir" -name '*.tga' | wc -l)
    done
    # Sets cmd to the quorlin command of drawing D on the files of type T.
    type_command() {
        local -a extra
        eval "extra=(${draw_options[$2]})"
        cmd=("$quorlin" -q -i "$work/types/${type_names[$1]}" -o "$work/out" "${extra[@]}")
    }
    for t in "${!type_names[@]}"; do
        for d in "${!draw_names[@]}"; do
            type_command "$t" "$d"
            timed "$work/out" "${type_files[$t]}" "${cmd[@]}" >/dev/null
        done
    done
    echo "== pixel types: 640x480 files, $type_reps repetitions, drawing against plain"
    for ((rep = 1; rep <= type_reps; rep++)); do
        for t in "${!type_names[@]}"; do
            order=("${!draw_names[@]}")
            if ((rep % 2 == 0)); then mapfile -t order < <(printf '%s\n' "${order[@]}" | sort -rn); fi
            declare -A rep_wall=() rep_cpu=()
            for d in "${order[@]}"; do
                type_command "$t" "$d"
                read -r wall cpu _ <<<"$(timed "$work/out" "${type_files[$t]}" "${cmd[@]}")"
                rep_wall[$d]=$wall rep_cpu[$d]=$cpu
                type_wall[$t,$d]+=" $wall" type_cpu[$t,$d]+=" $cpu"
            done
            for d in "${!draw_names[@]}"; do
                type_wall_ratio[$t,$d]+=" $(divide "${rep_wall[$d]}" "${rep_wall[0]}" %.3f)"
                type_cpu_ratio[$t,$d]+=" $(divide "${rep_cpu[$d]}" "${rep_cpu[0]}" %.3f)"
            done
        done
    done
    echo "(medians; ratios to the plain run are the medians of each repetition's ratio)"
    for t in "${!type_names[@]}"; do
        n=${type_files[$t]}
        for d in "${!draw_names[@]}"; do
            read -ra walls <<<"${type_wall[$t,$d]}"
            read -ra cpus <<<"${type_cpu[$t,$d]}"
            read -ra wr <<<"${type_wall_ratio[$t,$d]}"
            read -ra cr <<<"${type_cpu_ratio[$t,$d]}"
            w=$(median "${walls[@]}") c=$(median "${cpus[@]}")
            printf '%-4s %-10s %2d files  wall %5s ms = %5s ms/file  cpu %5s ms = %5s ms/file' \
                "${type_names[$t]}" "${draw_names[$d]}" "$n" "$w" "$(divide "$w" "$n" %.2f)" "$c" \
                "$(divide "$c" "$n" %.2f)"
            if ((d > 0)); then
                printf '   to plain: wall %s, cpu %s' "$(median "${wr[@]}")" "$(median "${cr[@]}")"
            fi
            printf '\n'
        done
    done
fi

# --- one file -----------------------------------------------------------------------------------
# A whole process for one 640x480 file, where starting up weighs most: the floor, a plain
# conversion, and conversions with the frame and with the frame and each watermark, whose
# difference to the plain one is mostly the drawing module's start-up where it is loaded. Timed to the microsecond
# by the shell's own clock around the command, with no wrapper process, so that the sides differ
# only in what they do themselves.
micros() { # OUT COMMAND...
    local out=$1 start end
    shift
    rm -rf "$out"
    mkdir -p "$out"
    start=${EPOCHREALTIME//[.,]/}
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
    end=${EPOCHREALTIME//[.,]/}
    [[ -n "$(find "$out" -name '*.jpg' -print -quit)" ]] || { echo "wrote nothing: $*" >&2; return 1; }
    echo $((end - start))
}
one=$(find "$set_dir" -path '*640x480*' -name '*_24.tga' ! -name '*-detail_*' | sort | head -n 1)
in_ms() { printf '%s\n' "$@" | awk '{printf "%s%.2f", (NR > 1 ? " " : ""), $1 / 1000}'; }
if wanted one; then
    echo "== one file: $(basename "$one"), $one_reps repetitions, alternating"
    one_names=(floor quorlin frame frame+text frame+fixed frame+image)
    one_commands=("$(printf '%q ' "$floor" "$one" "$work/one")"
        "$(printf '%q ' "$quorlin" -q -i "$one" -o "$work/one")"
        "$(printf '%q ' "$quorlin" -q -i "$one" -o "$work/one" "${frame_options[@]}")"
        "$(printf '%q ' "$quorlin" -q -i "$one" -o "$work/one" "${frame_options[@]}" "${text_options[@]}")"
        "$(printf '%q ' "$quorlin" -q -i "$one" -o "$work/one" "${frame_options[@]}" "${fixed_text_options[@]}")"
        "$(printf '%q ' "$quorlin" -q -i "$one" -o "$work/one" "${frame_options[@]}" "${image_options[@]}")")
    declare -A one_times one_ratio
    for ((rep = 1; rep <= one_reps; rep++)); do
        # Each repetition starts with another side, so that none always runs first.
        declare -A rep_time=()
        for ((k = 0; k < ${#one_names[@]}; k++)); do
            side=$(((k + rep) % ${#one_names[@]}))
            eval "one_cmd=(${one_commands[$side]})"
            rep_time[$side]=$(micros "$work/one" "${one_cmd[@]}")
            one_times[$side]+=" ${rep_time[$side]}"
        done
        one_ratio[1]+=" $(divide "${rep_time[1]}" "${rep_time[0]}" %.3f)"
        for side in 2 3 4 5; do
            one_ratio[$side]+=" $((rep_time[$side] - rep_time[1]))"
        done
    done
    for side in "${!one_names[@]}"; do
        read -ra t <<<"${one_times[$side]}"
        printf '%-10s wall %7s ms   [%s]\n' "${one_names[$side]}" "$(in_ms "$(median "${t[@]}")")" "$(in_ms "${t[@]}")"
    done
    read -ra r <<<"${one_ratio[1]}"
    printf '%-10s quorlin to floor: paired median %s\n' "" "$(median "${r[@]}")"
    for side in 2 3 4 5; do
        read -ra r <<<"${one_ratio[$side]}"
        printf '%-10s %s over quorlin: paired median %s ms\n' "" "${one_names[$side]}" "$(in_ms "$(median "${r[@]}")")"
    done
fi

# --- instructions -------------------------------------------------------------------------------
if ((instructions)); then
    # The files of the first photo and of its detail view, both sizes: user-space instructions
    # only, so page faults and the kernel's copies are not in them.
    first=$(basename "$one" _24.tga)
    part="$work/part"
    rm -rf "$part" && mkdir -p "$part"
    find "$set_dir" \( -name "${first}_*.tga" -o -name "${first}-detail_*.tga" \) | while read -r f; do
        cp "$f" "$part/$(basename "$(dirname "$f")")_$(basename "$f")"
    done
    part_files=$(find "$part" -name '*.tga' | wc -l)
    instr() { # COMMAND...: prints the instructions counted by callgrind
        rm -rf "$work/out" && mkdir -p "$work/out"
        valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
            awk '/Collected :/ {print $NF}'
    }
    fi_=$(instr "$floor" "$part" "$work/out")
    qi=$(instr "$quorlin" -q --jobs=1 -i "$part" -o "$work/out")
    echo "== instructions on $part_files files (callgrind)"
    printf '%-10s %14s\n' floor "$fi_"
    printf '%-10s %14s   ratio to floor %s\n' jobs1 "$qi" "$(divide "$qi" "$fi_" %.3f)"
fi

# --- peak memory --------------------------------------------------------------------------------
if wanted memory; then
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
fi

# --- hot functions ------------------------------------------------------------------------------
if wanted hot; then
    echo "== hot functions"
    rle=$(find "$set_dir" -path '*1920x1080*' -name '*_24rle.tga' | sort | head -n 1)
    large24=$(find "$set_dir" -path '*1920x1080*' -name '*_24.tga' | sort | head -n 1)
    large32=$(find "$set_dir" -path '*1920x1080*' -name '*_32.tga' | sort | head -n 1)
    hot_flags=()
    if ((quick)); then hot_flags+=(--benchmark_min_time=0.05); fi
    "$build/bench/bench_hot" "${hot_flags[@]}" "$rle" "$one" "$large24" "$large32" "$rle"
    echo "== window file list"
    "$build/bench/bench_window" "${hot_flags[@]}"
fi
rm -rf "$work"
