#!/usr/bin/env bash
# Runs the quorlin binary under valgrind memcheck over every Targa file of tests/data/tga.
# AddressSanitizer does not see inside FreeImage, which is not instrumented; memcheck does, so
# this is the check that no file makes the decoder or the later steps read or write out of bounds
# or use uninitialised memory. Definite leaks count as errors too.
#
#   tools/valgrind.sh [--quick] [--build DIR]
#
# --quick    one run over the whole folder with rotation, resizing, a frame and a text watermark
#            switched on (about 10 s); without it: that run, a run with the default settings, and
#            one run per file with the steps on, all with --track-origins (a few minutes)
# --build D  build folder of a build without sanitizers (default: build-vg); only the binary
#            and its run modules are built there
#
# Fails when memcheck reports an error in any run or the program ends with an "Error: " line
# (status 2; for an empty file named alone that is the expected answer). Status 1, some files not
# converted, is what this folder is expected to give: it holds files that are refused on purpose.
set -euo pipefail
shopt -s inherit_errexit

repo=$(cd "$(dirname "$0")/.." && pwd)
build="$repo/build-vg"
quick=0
while (($#)); do
    case "$1" in
    --quick) quick=1; shift ;;
    --build) build=${2:?--build needs a folder}; shift 2 ;;
    -h | --help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
done
testdata=$(cd "$repo/tests/data/tga" && pwd)

bash "$repo/tools/setup.sh" valgrind

echo "== build ($build)"
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORLIN_SANITIZE=OFF >/dev/null
# The binary loads a run module with dlopen (the drawing one for runs that draw): all are needed.
cmake --build "$build" -j "$(nproc)" --target quorlin quorlin_run_module quorlin_run_drawing >/dev/null
quorlin="$build/src/quorlin"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
logs="$build/valgrind-logs"
rm -rf "$logs"
mkdir -p "$logs"

memcheck=(valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite
          --show-leak-kinds=definite --num-callers=30)
((quick)) || memcheck+=(--track-origins=yes)
steps=(--rotation=30 --rotation-type=advanced --width=50 --width-unit=percent --height=50
       --height-unit=percent --fr-solid-left=3 --fr-solid-top=3 --fr-solid-right=5 --fr-solid-bottom=5
       "--wm-text=%filename% %width%x%height%%eol%second line" --wm-text-rotation=20)

failures=0
runs=0
# NAME INPUT [OPTIONS...]: one run into a fresh output folder, judged by its status.
check() {
    local name=$1 input=$2 status=0 converted
    shift 2
    rm -rf "$work/out" && mkdir -p "$work/out"
    "${memcheck[@]}" --log-file="$logs/$name.log" "$quorlin" -q -i "$input" -o "$work/out" "$@" \
        >"$logs/$name.out" 2>&1 || status=$?
    runs=$((runs + 1))
    converted=$(find "$work/out" -type f -name '*.jpg' | wc -l)
    # An empty file named alone is answered with an "Error: " line: that is its right answer.
    if ((status == 2)) && [[ -f "$input" && ! -s "$input" ]]; then
        printf '%-50s ok (refused: empty file)\n' "$name"
        return
    fi
    case "$status" in
    0 | 1) printf '%-50s ok (%d converted)\n' "$name" "$converted" ;;
    99) printf '%-50s MEMCHECK ERRORS, see %s\n' "$name" "$logs/$name.log"; failures=$((failures + 1)) ;;
    *) printf '%-50s status %d, see %s\n' "$name" "$status" "$logs/$name.out"; failures=$((failures + 1)) ;;
    esac
}

echo "== memcheck over $testdata"
check all-files-all-steps "$testdata/" "${steps[@]}"
if ((!quick)); then
    check all-files-defaults "$testdata/"
    for file in "$testdata"/*.tga; do
        check "$(basename "$file")" "$file" "${steps[@]}"
    done
fi
echo "== $runs run(s), $failures with errors (logs in $logs)"
((failures == 0))
