// A stand-in media filter: its DllRegisterServer names itself in the registry file of the
// program folder (the parent of its own folder) under STUB_FILTER_KEY, and appends its
// path to "filter_calls.log" there. Built without the export as STUB_FILTER_NO_EXPORT.

#include "platform/registry_file.h"

#include <dlfcn.h>

#include <fstream>
#include <string>

#ifndef STUB_FILTER_NO_EXPORT
extern "C" __attribute__((visibility("default"))) long DllRegisterServer() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) || !info.dli_fname) {
        return 1;
    }
    std::string self = info.dli_fname;
    std::string video = self.substr(0, self.rfind('/'));
    std::string program = video.substr(0, video.rfind('/') + 1);
    std::string key = STUB_FILTER_KEY;
    std::size_t slash = key.find('\\');
    platform::RegistryFile(program + "Registry.ini")
        .SetDefault(key.substr(0, slash), key.substr(slash + 1), self);
    std::ofstream(program + "filter_calls.log", std::ios::app) << self << "\n";
    return 0;
}
#else
extern "C" __attribute__((visibility("default"))) long SomethingElse() {
    return 0;
}
#endif
