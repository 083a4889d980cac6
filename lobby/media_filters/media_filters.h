#pragma once

#include <array>
#include <functional>
#include <string>

namespace lobby::media_filters {

// One media filter the lobby ships in "Video/", and the registry key whose default value
// names the registered copy ("<root>\\<sub-key>").
struct MediaFilter {
    const char* file;
    const char* key;
};

extern const std::array<MediaFilter, 8> kMediaFilters;

// Where a filter counts as registered: root (HKEY_LOCAL_MACHINE when the key's root is
// exactly that, else HKEY_CLASSES_ROOT) and sub-key, split at the first '\\'.
struct RegistryKey {
    std::string root;
    std::string sub_key;
};
RegistryKey SplitRegistryKey(const std::string& key);

struct RegistrationReport {
    int already_registered = 0;
    int registered = 0; // DllRegisterServer called
    int failed = 0;     // missing file, not loadable, or no DllRegisterServer
};

// After every login: each filter whose key does not name our copy
// "<program folder>Video/<file>" is loaded by that absolute path (the current folder is
// never changed, other threads rely on it), its DllRegisterServer called, and unloaded.
// The registry is the platform's registry file "Registry.ini" of the program folder.
// Failures are logged and never stop the other filters.
RegistrationReport RegisterMediaFilters(const std::string& programFolder,
                                        const std::function<void(const std::string&)>& log = {});

} // namespace lobby::media_filters
