/*
 * Finds which local process is behind a loopback TCP connection using only /proc. FindLoopbackPeer
 * scans the kernel's IPv4 and then IPv6 socket tables for the row whose local port is the peer's
 * port and whose remote port is this side's port; that row gives the owner's uid and the socket's
 * inode. ProcessTreeHoldsSocket then builds a parent-to-children map from every /proc/<pid>/stat.
 * It walks down from a given process, looking for a descriptor link that names that inode.
 */
#include "platform/loopback_peer.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace platform {
namespace {

// The port of a "ADDRESS:PORT" field of the socket tables (hex, any address width).
std::optional<std::uint16_t> PortOf(const std::string& field) {
    // The last colon separates the port, so the hex address before it may be of any width;
    // "0000:1F90" gives 8080. A field ending in ':' has no port.
    std::size_t colon = field.rfind(':');
    if (colon == std::string::npos || colon + 1 >= field.size()) {
        return std::nullopt;
    }
    char* end = nullptr;
    unsigned long port = std::strtoul(field.c_str() + colon + 1, &end, 16);
    // Trailing characters or a value above 0xFFFF reject the field.
    if (*end != '\0' || port > 0xFFFF) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(port);
}

std::optional<LoopbackPeer> SearchTable(const char* path, std::uint16_t peer_port,
                                        std::uint16_t local_port) {
    std::ifstream table(path);
    std::string line;
    // A table that cannot be opened yields no lines, so the result is no value.
    std::getline(table, line); // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        // Rows with fewer than ten fields are skipped; only the second, third, eighth and tenth
        // fields are used.
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
              timeout >> inode)) {
            continue;
        }
        // The peer's own socket lists its source port as local and this side's port as remote. A
        // port that cannot be parsed yields no value, which never compares equal, so such rows
        // never match.
        if (PortOf(local) != peer_port || PortOf(remote) != local_port) {
            continue;
        }
        LoopbackPeer peer;
        peer.uid = static_cast<uid_t>(std::strtoul(uid.c_str(), nullptr, 10));
        peer.inode = std::strtoull(inode.c_str(), nullptr, 10);
        // A matching row with inode 0 is passed over and the search continues, since
        // ProcessTreeHoldsSocket rejects inode 0.
        if (peer.inode != 0) {
            return peer;
        }
    }
    return std::nullopt;
}

std::vector<pid_t> AllProcesses() {
    std::vector<pid_t> pids;
    std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
    if (!proc) {
        return pids;
    }
    while (const dirent* entry = ::readdir(proc.get())) {
        char* end = nullptr;
        long pid = std::strtol(entry->d_name, &end, 10);
        // Only all-digit entries are processes; names such as "self" stop strtol early and are
        // skipped.
        if (*end == '\0' && pid > 0) {
            pids.push_back(static_cast<pid_t>(pid));
        }
    }
    return pids;
}

// The parent of a process, from /proc/<pid>/stat ("pid (name) state ppid ..."); the name
// may hold blanks and parentheses, so the fields are read after its last ')'.
std::optional<pid_t> ParentOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::size_t close = text.rfind(')');
    // A process that ended before its stat file was read gives empty text and no value.
    if (close == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream rest(text.substr(close + 1));
    std::string state;
    long parent = 0;
    // After the ')' come the state letter and then the parent id: for "7 (a) b) S 1" the rest is "
    // S 1", which gives parent 1.
    if (!(rest >> state >> parent)) {
        return std::nullopt;
    }
    return static_cast<pid_t>(parent);
}

bool HoldsSocket(pid_t pid, const std::string& target) {
    std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    std::unique_ptr<DIR, int (*)(DIR*)> fds(::opendir(folder.c_str()), ::closedir);
    // Without permission to read the folder, the process counts as not holding the socket.
    if (!fds) {
        return false;
    }
    // readlink does not NUL-terminate, so the returned length bounds the comparison; a link such
    // as "socket:[12345]" fits in the 63 bytes read.
    char link[64];
    while (const dirent* entry = ::readdir(fds.get())) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::string path = folder + "/" + entry->d_name;
        ssize_t length = ::readlink(path.c_str(), link, sizeof link - 1);
        if (length > 0 && std::string(link, static_cast<std::size_t>(length)) == target) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<LoopbackPeer> FindLoopbackPeer(std::uint16_t peer_port, std::uint16_t local_port) {
    // The IPv4 table is searched first; the IPv6 table covers connections made over IPv6 sockets.
    if (auto peer = SearchTable("/proc/net/tcp", peer_port, local_port)) {
        return peer;
    }
    return SearchTable("/proc/net/tcp6", peer_port, local_port);
}

bool ProcessTreeHoldsSocket(pid_t pid, std::uint64_t inode) {
    if (pid <= 0 || inode == 0) {
        return false;
    }
    // Children are keyed by parent from one pass over all processes; processes whose stat cannot
    // be read are left out.
    std::multimap<pid_t, pid_t> children;
    for (pid_t process : AllProcesses()) {
        if (auto parent = ParentOf(process)) {
            children.emplace(*parent, process);
        }
    }
    // Socket descriptors link to text of the form socket:[inode], so the inode is matched as text.
    const std::string target = "socket:[" + std::to_string(inode) + "]";
    std::vector<pid_t> pending{pid};
    // The search is depth-first from pid itself. At most 4096 processes are examined, so a larger
    // tree can answer false before it is fully searched.
    for (std::size_t visited = 0; !pending.empty() && visited < 4096; ++visited) {
        pid_t process = pending.back();
        pending.pop_back();
        if (HoldsSocket(process, target)) {
            return true;
        }
        auto [first, last] = children.equal_range(process);
        for (auto it = first; it != last; ++it) {
            pending.push_back(it->second);
        }
    }
    return false;
}

} // namespace platform
