#pragma once

// An update server of the end-to-end tests: answers GETs with the files under a folder,
// except that one file goes out in two halves with a pause between them that lasts until
// the test calls Release(), so a download can be seen under way (Holding()). The files are
// read when it starts.

#include "lobby/update/tests/integration/scripted_http_server.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace lobby_test {

inline std::unique_ptr<update_test::ScriptedHttpServer>
StartHeldUpdateServer(const std::string& folder, const std::string& held_path) {
    auto server = std::make_unique<update_test::ScriptedHttpServer>();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        update_test::ScriptedAnswer answer;
        answer.body.assign(std::istreambuf_iterator<char>(in), {});
        const std::string path =
            "/" + std::filesystem::relative(entry.path(), folder).generic_string();
        if (path == held_path) {
            answer.hold = true;
            answer.send_before_hold = answer.body.size() / 2;
        }
        server->Answer(path, std::move(answer));
    }
    return server;
}

} // namespace lobby_test
