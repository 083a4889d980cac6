// Key files from update servers: parsing never reads past the bytes received, and every
// name that is accepted lands inside the games folder.

#include "lobby/update/confined_path.h"
#include "lobby/update/game_key_file.h"

#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto file = lobby::update::ParseKeyFile(std::span(data, size), nullptr);
    if (!file) {
        return 0;
    }
    for (const auto& entry : file->entries) {
        if (entry.name.size() > lobby::update::kMaxNameLength) {
            std::abort();
        }
        auto path = lobby::update::ConfineToFolder("/p/Games", entry.name);
        if (!path.accepted()) {
            continue;
        }
        if (path.path.rfind("/p/Games/", 0) != 0 || path.components.empty()) {
            std::abort();
        }
        for (const auto& component : path.components) {
            if (component == ".." || component == "." || component.empty()) {
                std::abort();
            }
        }
    }
    return 0;
}
