#!/usr/bin/env bash
# Installs what is missing, builds and runs every test through CTest.
#   tools/test.sh             plain build in build/
#   tools/test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
# QUORLIN_WERROR=ON in the environment turns warnings into errors.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh

dir=build
args=(-DQUORLIN_WERROR="${QUORLIN_WERROR:-OFF}")
if [[ "${1:-}" == "--sanitize" ]]; then
    dir=build-asan
    args+=(-DQUORLIN_SANITIZE=ON)
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
bash tools/build.sh "$dir" "${args[@]}"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
