/*
 * Tests finding the process end of a loopback TCP connection. FindLoopbackPeer gets the remote and
 * local ports seen on the accepted socket and should return the inode and owner uid of the
 * client's socket. ProcessTreeHoldsSocket then matches that inode against a process and its
 * descendants.
 */
#include "platform/loopback_peer.h"
#include "platform/process.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The return values of getpeername and getsockname are ignored; on failure the zeroed address
// gives port 0.
std::uint16_t PortOf(int fd, bool peer) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
         : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// A loopback connection made by this process to a listener of its own.
struct Connection {
    Connection() {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 in the zeroed address lets the kernel choose a free port, which getsockname reads
        // back.
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener, 1);
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // connect completes against the listen backlog before accept runs, so one thread can make
        // both ends.
        accepted = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
    ~Connection() {
        close(accepted);
        close(client);
        close(listener);
    }
    int listener = -1;
    int client = -1;
    int accepted = -1;
};

TEST(LoopbackPeer, FindsThePeersSocketItsOwnerAndItsProcess) {
    Connection connection;
    // The remote port of the accepted socket is the client's port, and its local port is the
    // listener's.
    auto peer = platform::FindLoopbackPeer(PortOf(connection.accepted, true),
                                           PortOf(connection.accepted, false));
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->uid, getuid());
    struct stat client {};
    ASSERT_EQ(fstat(connection.client, &client), 0);
    EXPECT_EQ(peer->inode, client.st_ino) << "the client's end, not the accepted one";
    EXPECT_TRUE(platform::ProcessTreeHoldsSocket(getpid(), peer->inode));
    // The tree of getppid contains this process, which holds the client socket.
    EXPECT_TRUE(platform::ProcessTreeHoldsSocket(getppid(), peer->inode))
        << "a process started by the expected one counts";
}

TEST(LoopbackPeer, AnotherProcessDoesNotHoldTheSocket) {
    Connection connection;
    auto peer = platform::FindLoopbackPeer(PortOf(connection.accepted, true),
                                           PortOf(connection.accepted, false));
    ASSERT_TRUE(peer);
    auto stranger = platform::Process::Start("/bin/sleep", {"5"});
    ASSERT_TRUE(stranger);
    EXPECT_FALSE(platform::ProcessTreeHoldsSocket(stranger->Id(), peer->inode));
    stranger->Kill();
    // An inode of 0 and a process id of 0 are expected to find nothing.
    EXPECT_FALSE(platform::ProcessTreeHoldsSocket(getpid(), 0));
    EXPECT_FALSE(platform::ProcessTreeHoldsSocket(0, peer->inode));
}

TEST(LoopbackPeer, NoConnectionNoPeer) {
    EXPECT_FALSE(platform::FindLoopbackPeer(1, 2));
}

} // namespace
