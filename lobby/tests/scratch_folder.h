/*
 * Gives each test its own temporary program folder, made unique by mkdtemp and removed with
 * everything in it when the object is destroyed. The path ends in '/', so file paths are built by
 * appending a name.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace lobby_test {

// A program folder of its own for one test, removed afterwards.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = std::filesystem::temp_directory_path() / "lobby-test-XXXXXX";
        // mkdtemp replaces the XXXXXX in the buffer in place, which is why the pattern is a
        // mutable string.
        path_ = mkdtemp(pattern.data());
        path_ += '/';
    }
    ~ScratchFolder() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // With a trailing '/'.
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + name; }
    void Write(const std::string& name, const std::string& content) const {
        std::filesystem::create_directories(std::filesystem::path(File(name)).parent_path());
        std::ofstream(File(name), std::ios::binary) << content;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(File(name), std::ios::binary);
        // Reads the whole file as bytes; a missing file gives an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    std::string path_;
};

} // namespace lobby_test
