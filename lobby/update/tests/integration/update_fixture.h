/*
 * Gives each test a scratch folder holding a copy of the platform's demo data and an empty program
 * folder. SetUp publishes a three-file test game with its key file into the served update folder
 * and runs the local platform server on its own thread. The order in SetUp matters: the data copy
 * must come before PublishGame, and the server must be open before WriteAutoServer, since site()
 * asks the running server for its port. TearDown stops and joins the server before deleting the
 * scratch folder. The free helpers read, write and list files and compute raw MD5 digests for
 * tests that build key files by hand.
 */
#pragma once

// The local platform serving a scratch copy of its demo data, with a test game in its
// update folder, and a scratch program folder whose AutoServer.ini points at it.

#include "lobby/update/md5_stream.h"
#include "local_platform/key_file.h"
#include "local_platform/platform_server.h"
#include "platform/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace update_test {

namespace fs = std::filesystem;

// A missing or unreadable file reads as "<missing>", so comparisons fail with a visible value
// instead of an empty string.
inline std::string ReadFile(const fs::path& path) {
    return platform::ReadWholeFile(path.string()).value_or("<missing>");
}

// Creates the parent folders first. On failure the ASSERT ends only this helper, and the test's
// later checks still run.
inline void WriteFile(const fs::path& path, const std::string& data) {
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(platform::WriteFileAtomic(path.string(), data, 0644)) << path;
}

// Every regular file below `root`, relative, sorted.
inline std::vector<std::string> FilesBelow(const fs::path& root) {
    std::vector<std::string> files;
    if (!fs::exists(root)) {
        return files;
    }
    // Anything that is not a directory is listed, so leftover temporary files show up. An absent
    // root gives an empty list.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_directory()) {
            files.push_back(fs::relative(entry.path(), root).generic_string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

inline std::string Md5Of(const std::string& data) {
    lobby::update::Md5Stream md5;
    md5.Add(data.data(), data.size());
    auto digest = md5.Finish();
    // Returns the raw digest bytes, not hex, in the form FileEntry lays them into a key entry.
    return std::string(digest.begin(), digest.end());
}

class LocalPlatformFixture : public ::testing::Test {
  protected:
    // The test game's files, relative to its folder.
    std::map<std::string, std::string> game_files_ = {
        {"testgame", std::string("\x7F"
                                 "ELF program of the test game\n")},
        {"res/a.txt", "first resource\n"},
        {"res/big.bin", std::string(50'000, 'z') + "end"},
    };

    // The scratch name joins the test's name and the process id, so tests and parallel runs do not
    // share folders. The remove_all clears whatever an earlier run left.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        scratch_ = fs::temp_directory_path() /
                   ("lobby_update_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(scratch_);
        data_ = scratch_ / "data";
        program_ = scratch_ / "program";
        fs::create_directories(program_);
        fs::copy(fs::path(LOBBY_SOURCE_DIR) / "local_platform/demo_data", data_,
                 fs::copy_options::recursive);
        PublishGame();

        local_platform::ServerOptions options;
        options.data_folder = data_.string();
        options.auth_port = 0;
        options.http_port = 0;
        options.log = [](const std::string&) {};
        server_ = std::make_unique<local_platform::PlatformServer>(options);
        std::string error;
        ASSERT_TRUE(server_->Open(&error)) << error;
        // Run blocks on its own thread; TearDown's Stop and join end it.
        server_thread_ = std::thread([this] { server_->Run(); });
        WriteAutoServer({site()});
    }

    void TearDown() override {
        if (server_) {
            server_->Stop();
            if (server_thread_.joinable()) {
                server_thread_.join();
            }
        }
        fs::remove_all(scratch_);
    }

    // Uses the port the opened server reports, so it is valid only after SetUp has opened server_.
    std::string site() const {
        return "http://127.0.0.1:" + std::to_string(server_->httpPort()) + "/";
    }
    fs::path gamesOnServer() const { return data_ / "update/VudeVori/Games"; }
    fs::path installed(const std::string& name) const { return program_ / "Games/testgame" / name; }
    std::string autoServer() const { return (program_ / "AutoServer.ini").string(); }

    // Writes the game's files and its key file into the update folder.
    void PublishGame() {
        // Clears the game folder first, so its key file lists exactly game_files_ and nothing left
        // from an earlier publish or from the demo data.
        fs::remove_all(gamesOnServer() / "testgame");
        for (const auto& [name, content] : game_files_) {
            WriteFile(gamesOnServer() / "testgame" / name, content);
        }
        std::string error;
        std::string key =
            local_platform::BuildKeyFile(gamesOnServer().string(), "testgame", &error);
        // An empty key file means building it failed, with the reason in `error`.
        ASSERT_FALSE(key.empty()) << error;
        WriteFile(gamesOnServer() / "testgame.key", key);
    }

    // AutoServer.ini with the main server and further servers in this order.
    void WriteAutoServer(const std::vector<std::string>& sites) {
        // The first site is the root and the rest are numbered from 1. For {a, b} this writes
        // SITE=a, TOTAL=1 and a [SERVER1] section with SITE=b. `sites` must not be empty.
        std::string ini = "[SERVERROOT]\nSITE=" + sites[0] +
                          "\n[SERVERLIST]\nTOTAL=" + std::to_string(sites.size() - 1) + "\n";
        for (std::size_t i = 1; i < sites.size(); ++i) {
            ini += "[SERVER" + std::to_string(i) + "]\nSITE=" + sites[i] + "\n";
        }
        WriteFile(autoServer(), ini);
    }

    fs::path scratch_;
    fs::path data_;
    fs::path program_;
    std::unique_ptr<local_platform::PlatformServer> server_;
    std::thread server_thread_;
};

} // namespace update_test
