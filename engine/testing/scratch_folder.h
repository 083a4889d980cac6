/*
 * Test helpers: a uniquely named temporary folder, made with mkdtemp and removed recursively when
 * the object is destroyed, plus reading and writing whole files as raw bytes. Copying is disabled,
 * so only one object ever removes a given folder.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace engine::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "engine-test-XXXXXX");
        char* made = mkdtemp(pattern.data());
        // An empty path marks a failed mkdtemp; the destructor then removes nothing.
        path_ = made ? made : "";
    }
    ~ScratchFolder() {
        // Errors while removing are dropped, so a destructor never throws.
        std::error_code ignored;
        if (!path_.empty()) {
            std::filesystem::remove_all(path_, ignored);
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder with a trailing '/'.
    std::string slash() const { return path_.string() + "/"; }

  private:
    std::filesystem::path path_;
};

inline std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // An unopenable file reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteWholeFile(const std::filesystem::path& path, const std::string& bytes) {
    // Parent folders are made first so nested paths can be written; trunc replaces any earlier
    // contents.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace engine::test
