#!/usr/bin/env bash
# Builds the libFuzzer targets (engine/fuzz) with clang and runs each one for a few seconds
# from its seeds: scripts/fuzz.sh [seconds per target, default 5].
# A crash stops the run; its input is kept in build-fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}

if [[ ! -f build-fuzz/CMakeCache.txt ]]; then
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DLOBBY_FUZZ=ON >/dev/null
fi
cmake --build build-fuzz --target fuzz_targets

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p build-fuzz/crashes
textures=engine/tests/data/textures

fuzz() {
    local name=$1
    shift
    mkdir -p "$work/$name"
    cp "$@" "$work/$name/"
    if ! ASAN_OPTIONS=detect_leaks=1 "build-fuzz/engine/fuzz/fuzz_$name" -max_total_time="$seconds" \
        -rss_limit_mb=2048 -max_len=65536 -artifact_prefix=build-fuzz/crashes/ \
        "$work/$name" >"$work/$name.log" 2>&1; then
        tail -n 60 "$work/$name.log"
        echo "fuzz.sh: fuzz_$name failed; the input is in build-fuzz/crashes/" >&2
        exit 1
    fi
    echo "fuzz_$name: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$work/$name.log")"
}

fuzz raw_texture "$textures"/*.qim
fuzz png_texture "$textures"/*.png
fuzz jpeg_texture "$textures"/*.jpg
fuzz bmp_texture "$textures"/*.bmp
fuzz tga_texture "$textures"/*.tga
fuzz packed_animation engine/fuzz/seeds/animation/*
