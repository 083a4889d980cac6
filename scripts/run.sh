#!/usr/bin/env bash
# Runs the program against the local platform. Builds what is missing first, starts the
# local platform with the demo data on 127.0.0.1 (it writes the client files with its
# live ports into the program folder), then runs the lobby and stops the platform when
# the lobby ends. Ctrl+C stops everything.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build

stage=build/stage
program=$stage/Lobby
# The demo data as the build staged it: with the games and their key files in its update
# folder, from where the lobby installs them.
data=$stage/demo_data
scratch=$(mktemp -d)
platform=""

stop_platform() {
    if [[ -n $platform ]]; then
        kill -TERM "$platform" 2>/dev/null || true
        wait "$platform" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap stop_platform EXIT

# Starts the platform with the given port options; its port lines go to a file, its log
# to the terminal. Succeeds once it has printed its ports, fails when it ended instead.
start_platform() {
    : >"$scratch/ports"
    "$stage/tools/local-platform" --data "$data" --client-files "$program" "$@" \
        >"$scratch/ports" 2> >(tee "$scratch/errors" >&2) &
    platform=$!
    for _ in $(seq 100); do
        grep -q '^web=' "$scratch/ports" && return 0
        kill -0 "$platform" 2>/dev/null || { wait "$platform" || true; platform=""; return 1; }
        sleep 0.1
    done
    return 1
}

# The demo data's fixed ports keep client files written earlier valid; when another
# program holds any of them, free ports are taken instead. The platform then writes its
# ports into the client files and names its rooms' port in the catalogue it pushes.
if ! start_platform; then
    grep -q 'cannot listen' "$scratch/errors" 2>/dev/null || exit 1
    echo "run.sh: the demo ports are taken; starting the local platform on free ports"
    start_platform --auth-port 0 --http-port 0 --room-port 0 || exit 1
elif grep -q '^unserved=' "$scratch/ports"; then
    echo "run.sh: the demo room ports are taken; starting the local platform on free ports"
    kill -TERM "$platform" 2>/dev/null || true
    wait "$platform" 2>/dev/null || true
    start_platform --auth-port 0 --http-port 0 --room-port 0 || exit 1
fi
auth_port=$(sed -n 's/^auth-port=//p' "$scratch/ports")
web=$(sed -n 's/^web=//p' "$scratch/ports")

echo "Local platform running (pid $platform), data from $data:"
echo "  authentication server  127.0.0.1:$auth_port"
echo "  web pages              $web"
echo "  online counts          ${web}online?roomid=101,102,"
echo "  update files           ${web}VudeVori/Games/<keyword>.key"
echo "  rooms                  $(sed -n 's/^room=//p' "$scratch/ports" | tr '\n' ' ')"
echo "  client files written   $program/Lobby.ini, LineServer.Ini, AutoServer.ini"
echo "Demo accounts (password demo123): huiyuan (member), putong (not a member), suoding (locked)."

"$program/Lobby" "$@" || status=$?
exit "${status:-0}"
