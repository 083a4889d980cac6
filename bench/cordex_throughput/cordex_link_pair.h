#pragma once

#include "byte_counter.h"
#include "network_link/link_library.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Two Cordex links joined over loopback: a server link (kind 0x10002, no proxy) connected
// to a listener's accepted socket. The writer calls Send from its own thread, one frame a
// call; the library's event thread reads on each receive event, as a room does.
class CordexLinkPair {
  public:
    // Null and `error` set when the library or the links cannot be set up.
    static std::unique_ptr<CordexLinkPair> Open(const std::string& library_path,
                                                std::string* error);
    ~CordexLinkPair();
    CordexLinkPair(const CordexLinkPair&) = delete;
    CordexLinkPair& operator=(const CordexLinkPair&) = delete;

    // Sends `count` copies of `frame` and waits until the far end has read them all.
    bool Transfer(const std::vector<std::uint8_t>& frame, long count);

  private:
    class Reader;
    class Waiter;

    CordexLinkPair();
    bool Connect(std::string* error);

    std::unique_ptr<network_link::LinkLibrary> library_;
    std::unique_ptr<Reader> reader_;
    std::unique_ptr<Waiter> waiter_;
    network_link::LinkSocket* listener_ = nullptr;
    network_link::LinkSocket* accepted_ = nullptr;
    network_link::LinkSocket* writer_ = nullptr;
};
