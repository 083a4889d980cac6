/*
 * Holds the table of the eight media filters and their registry keys, plus the routine that
 * registers each filter from the program's Video folder when the registry file does not already
 * name that copy. SplitRegistryKey turns each table key into the root and sub-key that the
 * RegistryFile lookup expects. The registry file is opened once per call and only read here.
 */
#include "lobby/media_filters/media_filters.h"

#include "platform/module.h"
#include "platform/registry_file.h"

#include <unistd.h>

namespace lobby::media_filters {

// Some keys end with a backslash and some do not; the split keeps it, so the lookup uses the
// sub-key exactly as written here.
const std::array<MediaFilter, 8> kMediaFilters = {{
    {"zqVideoSink.ax",
     "HKEY_CLASSES_ROOT\\CLSID\\{0F5D5373-1DFC-43A5-920E-B7C7672B52F8}\\InprocServer32"},
    {"zqVideoSource.ax",
     "HKEY_CLASSES_ROOT\\CLSID\\{19987BE6-A393-4F3B-8006-CF34F4475838}\\InprocServer32"},
    {"zqAudioDecoder.ax",
     "HKEY_CLASSES_ROOT\\CLSID\\{70D5BFE1-18AC-4425-93ED-6EF6D8F2A25F}\\InprocServer32\\"},
    {"zqAudioEncoder.ax",
     "HKEY_CLASSES_ROOT\\CLSID\\{7C1EE535-553F-4EE6-A5F2-093C827D5C73}\\InprocServer32\\"},
    {"zqAudioSink.ax",
     "HKEY_CLASSES_ROOT\\CLSID\\{A7A0342B-A7EB-4AC3-A347-B706E5317080}\\InprocServer32\\"},
    {"zqAudioSource.ax",
     "HKEY_CLASSES_ROOT\\CLSID\\{F255ABCB-7875-4D58-8D39-93084F6E71E8}\\InprocServer32\\"},
    {"zqVideoDecoder.ax", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\CLSID\\{45E88380-8326-4B45-"
                          "8676-E798DC90729B}\\InprocServer32\\"},
    {"zqVideoEncoder.ax", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\CLSID\\{E6F0E3E1-F38F-4635-"
                          "B69B-71D92E3D0CBF}\\InprocServer32\\"},
}};

// "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\..." gives root HKEY_LOCAL_MACHINE and sub-key
// "SOFTWARE\\Classes\\...". Any other root, such as HKEY_CURRENT_USER, is reported as
// HKEY_CLASSES_ROOT. A key without a backslash gets an empty sub-key.
RegistryKey SplitRegistryKey(const std::string& key) {
    std::size_t slash = key.find('\\');
    std::string root = key.substr(0, slash);
    std::string sub_key = slash == std::string::npos ? std::string() : key.substr(slash + 1);
    return {root == "HKEY_LOCAL_MACHINE" ? root : std::string("HKEY_CLASSES_ROOT"), sub_key};
}

RegistrationReport RegisterMediaFilters(const std::string& programFolder,
                                        const std::function<void(const std::string&)>& log) {
    // Adding the slash lets "prog" and "prog/" build the same paths, and lets an empty folder
    // become "/".
    std::string folder = programFolder;
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    platform::RegistryFile registry(folder + platform::RegistryFile::kFileName);
    RegistrationReport report;
    for (const MediaFilter& filter : kMediaFilters) {
        std::string ours = folder + "Video/" + filter.file;
        RegistryKey key = SplitRegistryKey(filter.key);
        // An unset key does not compare equal to our path, so that filter goes on to be loaded.
        if (registry.GetDefault(key.root, key.sub_key) == ours) {
            ++report.already_registered;
            continue;
        }
        // The demo data ships no filters: a missing one is no news worth a log line.
        if (::access(ours.c_str(), F_OK) != 0) {
            ++report.failed;
            continue;
        }
        platform::Module module;
        if (!module.Load(ours)) {
            if (log) {
                log("media filter " + ours + ": " + module.Error());
            }
            ++report.failed;
            continue;
        }
        using Register = long (*)();
        auto registerServer = module.SymbolAs<Register>("DllRegisterServer");
        if (!registerServer) {
            if (log) {
                log("media filter " + ours + ": no DllRegisterServer");
            }
            ++report.failed;
            continue;
        }
        // Its return value is not checked; the filter counts as registered once the call returns.
        registerServer();
        ++report.registered;
    }
    return report;
}

} // namespace lobby::media_filters
