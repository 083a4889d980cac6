/*
 * Opens the network link library by path, resolves its three exports and calls the startup export.
 * The destructor calls the cleanup export only when startup ran, then closes the handle.
 */
#include "network_link/link_library.h"

#include <dlfcn.h>

namespace network_link {

std::unique_ptr<LinkLibrary> LinkLibrary::Load(const std::string& path, std::string* error) {
    // new is used because the constructor is private. Returning null later destroys this object,
    // and its destructor closes the handle.
    std::unique_ptr<LinkLibrary> library(new LinkLibrary());
    // RTLD_NOW makes unresolved symbols fail here rather than at their first call.
    library->handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library->handle_ == nullptr) {
        if (error != nullptr) {
            const char* text = dlerror();
            *error = text ? text : "cannot load " + path;
        }
        return nullptr;
    }
    library->startup_ = reinterpret_cast<StartupFunction>(dlsym(library->handle_, kStartupName));
    library->cleanup_ = reinterpret_cast<CleanupFunction>(dlsym(library->handle_, kCleanupName));
    library->make_ = reinterpret_cast<InterfaceFunction>(dlsym(library->handle_, kInterfaceName));
    if (!library->startup_ || !library->cleanup_ || !library->make_) {
        if (error != nullptr) {
            *error = path + " lacks the network link exports";
        }
        library->startup_ = nullptr; // no cleanup without a startup
        return nullptr;
    }
    library->startup_();
    return library;
}

LinkLibrary::~LinkLibrary() {
    if (startup_ != nullptr) {
        cleanup_();
    }
    if (handle_ != nullptr) {
        dlclose(handle_);
    }
}

LinkSocket* LinkLibrary::CreateSocket(std::int32_t kind) {
    // Only the two socket kinds are accepted, so a web request object is never returned as a
    // socket.
    if (kind != kKindPlainSocket && kind != kKindServerSocket) {
        return nullptr;
    }
    return static_cast<LinkSocket*>(make_(kind, 0));
}

LinkRequest* LinkLibrary::CreateRequest() {
    return static_cast<LinkRequest*>(make_(kKindWebRequest, 0));
}

} // namespace network_link
