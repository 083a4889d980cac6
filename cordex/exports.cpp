// The library's three exports. The first KVXStartup of the process starts the runtime,
// the matching last KVXCleanup stops its thread and frees every object still held.

#include "cordex/runtime.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace {

struct Library {
    std::mutex mutex;
    int startups = 0;
    std::unique_ptr<cordex::Runtime> runtime;
};

Library& TheLibrary() {
    static Library library;
    return library;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) std::int32_t KVXStartup() {
    Library& library = TheLibrary();
    std::lock_guard lock(library.mutex);
    if (library.startups++ == 0) {
        try {
            library.runtime = std::make_unique<cordex::Runtime>();
        } catch (...) {
            library.startups = 0;
            return 0;
        }
    }
    return 1;
}

__attribute__((visibility("default"))) std::int32_t KVXCleanup() {
    Library& library = TheLibrary();
    std::unique_ptr<cordex::Runtime> ending;
    {
        std::lock_guard lock(library.mutex);
        if (library.startups == 0) {
            return 0;
        }
        if (--library.startups == 0) {
            ending = std::move(library.runtime);
        }
    }
    return 1;
}

__attribute__((visibility("default"))) void* KVXInterface(std::int32_t kind, std::int32_t) {
    Library& library = TheLibrary();
    std::lock_guard lock(library.mutex);
    if (!library.runtime) {
        return nullptr;
    }
    try {
        return library.runtime->MakeObject(kind);
    } catch (...) {
        return nullptr;
    }
}

} // extern "C"
