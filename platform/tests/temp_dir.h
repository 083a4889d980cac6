/*
 * TempDir makes a uniquely named folder under the system temporary folder with mkdtemp, and
 * removes it with all its contents when destroyed. File names given to its methods are relative to
 * that folder. It cannot be copied, so only one object ever deletes the folder.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// A fresh folder under the temporary folder, removed with everything in it at the end.
class TempDir {
  public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "platform_test.XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, so the string's own buffer becomes the final name.
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    ~TempDir() {
        // Removal errors are swallowed so that the destructor never throws.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder with a trailing '/'.
    std::string Folder() const { return path_.string() + "/"; }
    // Joins as plain text and returns a string that can be passed straight to the code under test.
    std::string operator/(const std::string& relative) const { return Folder() + relative; }

    void WriteFile(const std::string& relative, const std::string& content) const {
        std::filesystem::path file = path_ / relative;
        // Parent folders are created first, so a nested file can be written in one call.
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }
    std::string ReadFile(const std::string& relative) const {
        std::ifstream in(path_ / relative, std::ios::binary);
        // A missing file gives an empty string, because the stream then yields no characters.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    std::filesystem::path path_;
};
