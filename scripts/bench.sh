#!/usr/bin/env bash
# Builds an optimised tree and runs every benchmark program (named *_bench) once, with an
# X display (a private Xvfb when there is none) for those that open windows.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench
for b in $(find build-bench/bench -type f -name '*_bench' -perm -u+x | sort); do
    echo "== $b"
    scripts/with-display.sh "$b" "$@"
done
