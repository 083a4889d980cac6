#!/usr/bin/env bash
# Runs the program. Builds what is missing first. With no servers given, it runs
# against the local platform.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
stage=build/stage
if [[ -x $stage/Lobby/Lobby ]]; then
    exec $stage/Lobby/Lobby "$@"
fi
echo "The lobby program is not built yet; what runs today is in $stage/tools:"
ls -1 $stage/tools
if [[ -x $stage/tools/local-platform ]]; then
    echo "Starting the local platform with the demo data (Ctrl+C stops it); client files go to $stage/Lobby:"
    exec $stage/tools/local-platform --data local_platform/demo_data --client-files $stage/Lobby
fi
