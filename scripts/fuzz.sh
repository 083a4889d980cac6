#!/usr/bin/env bash
# Builds the libFuzzer targets (<folder>/fuzz) with clang and runs each one for a few seconds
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
textures=engine/resources/tests/data/textures

fuzz() {
    local name=$1
    shift
    mkdir -p "$work/$name"
    cp "$@" "$work/$name/"
    local binary
    binary=$(find build-fuzz -name "fuzz_$name" -type f -perm -u+x -print -quit)
    if ! ASAN_OPTIONS=detect_leaks=1 "$binary" -max_total_time="$seconds" \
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
fuzz packed_animation engine/resources/fuzz/seeds/animation/*
fuzz login_messages login_panel/fuzz/seeds/messages/*
fuzz login_conversation login_panel/fuzz/seeds/conversation/*
fuzz saved_accounts login_panel/tests/data/saved_accounts/*.dat
fuzz auth_session local_platform/fuzz/seeds/auth/*
fuzz http_request local_platform/fuzz/seeds/http/*
fuzz gomoku_table local_platform/fuzz/seeds/gomoku/*
fuzz match_messages games/wuziqi/client/fuzz/seeds/*
fuzz launch_block game_launch/fuzz/seeds/*
fuzz room_messages room/core/fuzz/seeds/messages/*
fuzz room_session room/core/fuzz/seeds/session/*
fuzz game_key_file local_platform/demo_data/update/VudeVori/Games/*.key \
    local_platform/demo_data/update/VudeVori/Lobby.key
