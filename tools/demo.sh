#!/usr/bin/env bash
# Installs what is missing, builds, and converts the bundled sample images into out/samples/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
bash tools/build.sh build
mkdir -p out/samples
./build/src/quorlin -i examples/samples -o out/samples | { iconv -f UTF-16LE -t UTF-8 2>/dev/null || cat; }
echo "The converted samples are in $(pwd)/out/samples/"
