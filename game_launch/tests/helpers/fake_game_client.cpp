// Plays a game client for the launch tests: reads the launch block named by its one
// argument through Shared.so and writes what it found to "seen.txt" beside itself, then
// stays until a file "leave" appears there (at most ten seconds).
#include "game_launch/launch_block.h"
#include "game_launch/shared_data_library.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    fs::path folder = fs::canonical("/proc/self/exe").parent_path();
    std::ofstream seen(folder / "seen.txt.part");
    seen << "arguments " << argc - 1 << "\n";
    if (argc == 2) {
        seen << "ticket " << argv[1] << "\n";
        game_launch::SharedDataLibrary shared(SHARED_DATA_FOLDER);
        game_launch::SharedBlock block = shared.Open(argv[1]);
        auto data = game_launch::ReadLaunchBlock(block.Bytes());
        if (data) {
            seen << "room " << data->room_number << "\n"
                 << "address " << data->address << ":" << data->port << "\n";
        } else {
            seen << "no block\n";
        }
    }
    seen.close();
    fs::rename(folder / "seen.txt.part", folder / "seen.txt");
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(folder / "leave") && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}
