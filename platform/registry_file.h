#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Stands in for the system registry where the program reads or sets the default value of
// a key: a small INI file (normally "Registry.ini" in the program folder) with one section
// per key, named "<root>\<sub-key>" without trailing '\', holding the default value under
// the name "@". Key names match ignoring ASCII case, as registry keys do.
class RegistryFile {
  public:
    explicit RegistryFile(std::string nativePath) : path_(std::move(nativePath)) {}

    // The default value of the key, or no value when the key has none.
    std::optional<std::string> GetDefault(std::string_view root, std::string_view sub_key) const;
    bool SetDefault(std::string_view root, std::string_view sub_key, std::string_view value);

    const std::string& path() const { return path_; }
    static constexpr const char* kFileName = "Registry.ini";

  private:
    std::string path_;
};

} // namespace platform
