#include "platform/registry_file.h"

#include "platform/path_mapping.h"
#include "platform/profile_ini.h"

namespace platform {
namespace {

constexpr std::string_view kDefaultValueName = "@";

// "HKEY_CLASSES_ROOT" + "CLSID\\{...}\\InprocServer32\\" -> "HKEY_CLASSES_ROOT\\CLSID\\...".
std::string SectionOf(std::string_view root, std::string_view sub_key) {
    std::string section(root);
    section += '\\';
    section += sub_key;
    // Trailing separators name the same key; GBK-aware so a trail byte is never dropped.
    while (!section.empty() && FindLastSeparator(section) == section.size() - 1) {
        section.pop_back();
    }
    return section;
}

} // namespace

std::optional<std::string> RegistryFile::GetDefault(std::string_view root,
                                                    std::string_view sub_key) const {
    ProfileFile file = ProfileFile::Load(path_);
    const std::string* value = file.Find(SectionOf(root, sub_key), kDefaultValueName);
    if (value == nullptr) {
        return std::nullopt;
    }
    return *value;
}

bool RegistryFile::SetDefault(std::string_view root, std::string_view sub_key,
                              std::string_view value) {
    // Quoted, so that blanks and quotes at either end survive the reader's trimming.
    return ProfileWriteString(path_, SectionOf(root, sub_key), kDefaultValueName,
                              "\"" + std::string(value) + "\"");
}

} // namespace platform
