#pragma once

#include "network_link/link_interface.h"

#include <memory>
#include <string>

namespace network_link {

// One loading of the network link library: dlopen by path, the three exports resolved,
// KVXStartup on load and KVXCleanup then dlclose on destruction. Every object made
// through it must be released before it is destroyed.
class LinkLibrary {
  public:
    // `path` is a native path to Cordex.so. On failure returns null and sets `error`.
    static std::unique_ptr<LinkLibrary> Load(const std::string& path, std::string* error);
    ~LinkLibrary();
    LinkLibrary(const LinkLibrary&) = delete;
    LinkLibrary& operator=(const LinkLibrary&) = delete;

    // kKindPlainSocket or kKindServerSocket; null on failure.
    LinkSocket* CreateSocket(std::int32_t kind);
    LinkRequest* CreateRequest();

  private:
    LinkLibrary() = default;

    void* handle_ = nullptr;
    StartupFunction startup_ = nullptr;
    CleanupFunction cleanup_ = nullptr;
    InterfaceFunction make_ = nullptr;
};

} // namespace network_link
