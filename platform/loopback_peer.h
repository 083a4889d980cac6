#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace platform {

// The other end of a loopback TCP connection that this process accepted. Linux gives peer
// credentials only for local (Unix) sockets, so the peer's socket is looked up in the
// kernel's socket tables (/proc/net/tcp and tcp6) by the connection's two ports.
struct LoopbackPeer {
    uid_t uid = 0;
    std::uint64_t inode = 0; // of the peer's socket
};

// `peer_port`: the port the peer connected from; `local_port`: the port it connected to.
std::optional<LoopbackPeer> FindLoopbackPeer(std::uint16_t peer_port, std::uint16_t local_port);

// Whether process `pid`, or a process it started (at any depth), holds the socket with this
// inode among its open files.
bool ProcessTreeHoldsSocket(pid_t pid, std::uint64_t inode);

} // namespace platform
