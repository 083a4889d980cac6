/*
 * Wraps a shared library opened with dlopen. Each Module owns one handle, which it closes on
 * Unload, on destruction, or when a move replaces it, and it keeps the loader's last message in
 * error_.
 */
#include "platform/module.h"

#include <dlfcn.h>

#include <utility>

namespace platform {
namespace {

std::string LastDlError() {
    const char* text = dlerror();
    return text != nullptr ? text : "unknown error";
}

} // namespace

Module::Module(const std::string& nativePath) {
    Load(nativePath);
}

Module::~Module() {
    Unload();
}

// The source is left without a handle, so only one object ever calls dlclose on it.
Module::Module(Module&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

Module& Module::operator=(Module&& other) noexcept {
    if (this != &other) {
        Unload();
        handle_ = std::exchange(other.handle_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool Module::Load(const std::string& nativePath) {
    Unload();
    // Clears any earlier loader message so that a failure here reports its own.
    dlerror();
    // A bare name would make dlopen search the library path; a module is always a file.
    std::string path = nativePath.find('/') == std::string::npos ? "./" + nativePath : nativePath;
    // RTLD_NOW resolves every symbol at load, so an unresolved one fails here; RTLD_LOCAL keeps
    // the module's symbols from resolving references of libraries loaded later.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    error_ = handle_ == nullptr ? LastDlError() : std::string();
    return handle_ != nullptr;
}

void Module::Unload() {
    if (handle_ != nullptr) {
        dlclose(handle_);
    }
    handle_ = nullptr;
}

void* Module::Symbol(const char* name) const {
    if (handle_ == nullptr) {
        error_ = "no module loaded";
        return nullptr;
    }
    dlerror();
    void* address = dlsym(handle_, name);
    // A null address is treated as failure and takes the loader's message.
    error_ = address == nullptr ? LastDlError() : std::string();
    return address;
}

} // namespace platform
