#pragma once

// Helpers of the network link tests: the library loaded from the build, a sink that
// records events, plain blocking peers and outside daemons started on free loopback ports.

#include "network_link/link_library.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace cordex_test {

using namespace std::chrono_literals;

std::unique_ptr<network_link::LinkLibrary> LoadCordex();

// Records every event; by default reads all data on each receive event.
class RecordingSink : public network_link::LinkSocketSink {
  public:
    enum Kind { kReceive, kSend, kAccept, kConnect, kClose };
    struct Event {
        Kind kind;
        int code;
    };

    bool read_on_receive = true;
    // Runs on the event thread for each event, after it is recorded.
    std::function<void(network_link::LinkSocket*, Kind, int)> on_event;

    void OnSocketReceive(network_link::LinkSocket* s, std::int32_t code) override;
    void OnSocketSend(network_link::LinkSocket* s, std::int32_t code) override;
    void OnAccept(network_link::LinkSocket* s, std::int32_t code) override;
    void OnConnect(network_link::LinkSocket* s, std::int32_t code) override;
    void OnClose(network_link::LinkSocket* s, std::int32_t code) override;

    // Waits until `done` holds or the time is up.
    bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s);
    bool WaitFor(Kind kind, std::chrono::milliseconds limit = 5s);
    int CodeOf(Kind kind); // code of the first event of that kind, -1 if none
    int Count(Kind kind);
    std::vector<std::uint8_t> Received();

  private:
    void Record(network_link::LinkSocket* s, Kind kind, int code);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
    std::vector<std::uint8_t> received_;
};

// A free TCP port on 127.0.0.1 (bound and released).
int FreePort();
// Waits until something accepts TCP connections on 127.0.0.1:port.
bool WaitForPort(int port, std::chrono::milliseconds limit = 5s);

// A blocking loopback listener for the far end of a link.
class PlainListener {
  public:
    // `backlog` 0 makes a listener that one unaccepted connection fills: the kernel then
    // drops further connection requests unanswered.
    explicit PlainListener(int backlog = 8);
    ~PlainListener();
    int port() const { return port_; }
    // Accepts one peer; -1 on failure. The caller closes the descriptor.
    int AcceptOne(std::chrono::milliseconds limit = 5s);

  private:
    int fd_ = -1;
    int port_ = 0;
};

// Reads exactly `count` bytes from a blocking descriptor (false on end or time-out).
bool ReadExactly(int fd, std::uint8_t* out, std::size_t count,
                 std::chrono::milliseconds limit = 10s);
bool WriteAll(int fd, const std::uint8_t* data, std::size_t count);

// An outside program started for a test and ended (by its own pid) when it goes.
class ChildProcess {
  public:
    ChildProcess(const std::vector<std::string>& argv, const std::string& log_path = "");
    ~ChildProcess();
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
};

// A fresh scratch folder under the test temp folder.
std::string ScratchFolder(const std::string& name);
std::string ReadFile(const std::string& path);

} // namespace cordex_test
