#pragma once

#include "byte_counter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The reference: a loopback TCP connection of two plain blocking sockets, with the same
// TCP_NODELAY the library sets. The writer calls write() once per frame; a thread of its
// own reads in the same 64 KiB pieces the library's reader uses.
class BlockingSocketPair {
  public:
    static std::unique_ptr<BlockingSocketPair> Open(std::string* error);
    ~BlockingSocketPair();
    BlockingSocketPair(const BlockingSocketPair&) = delete;
    BlockingSocketPair& operator=(const BlockingSocketPair&) = delete;

    bool Transfer(const std::vector<std::uint8_t>& frame, long count);

  private:
    BlockingSocketPair() = default;
    void ReadUntilClosed();

    int writer_fd_ = -1;
    int reader_fd_ = -1;
    ByteCounter counter_;
    std::thread reader_;
};
