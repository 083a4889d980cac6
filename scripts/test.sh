#!/usr/bin/env bash
# The project's test command: installs what is missing, builds, runs every test, then
# runs the unit tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
jobs=$(nproc)

scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
scripts/with-display.sh ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

# The decoders of outside bytes (textures, packed animations) under libFuzzer, briefly.
scripts/fuzz.sh "${LOBBY_FUZZ_SECONDS:-5}"

if [[ "${LOBBY_SKIP_SANITIZERS:-0}" != 1 ]]; then
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLOBBY_SANITIZE=ON
    cmake --build build-asan -j "$jobs" --target unit_tests
    asan="detect_leaks=1:abort_on_error=1"
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    export LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp"
    ASAN_OPTIONS=$asan scripts/with-display.sh ctest --test-dir build-asan -L unit \
        --output-on-failure -j "$jobs" --timeout 600

    # The room core's network thread against its window's thread, and the game client's
    # relay and link with their socket threads, once under ThreadSanitizer.
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOBBY_TSAN=ON
    cmake --build build-tsan -j "$jobs" --target room_core_tests room_relay_tests \
        game_client_link_tests
    TSAN_OPTIONS=halt_on_error=1 build-tsan/room/core/room_core_tests
    TSAN_OPTIONS=halt_on_error=1 build-tsan/room/relay/room_relay_tests
    TSAN_OPTIONS=halt_on_error=1 build-tsan/games/common/game_client_link_tests
    # Game download tasks in their worker threads and checks of several games at once.
    cmake --build build-tsan -j "$jobs" --target lobby_update_integration_tests
    TSAN_OPTIONS=halt_on_error=1 build-tsan/lobby/update/lobby_update_integration_tests
fi

echo "test.sh: all tests passed in $(( $(date +%s) - start )) s"
