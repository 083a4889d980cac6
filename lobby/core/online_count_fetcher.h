#pragma once

#include "network_link/link_interface.h"
#include "network_link/link_library.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lobby {

// The players online in the rooms of one game, as one answer gave them: the counts in the
// order the rooms were asked for (fewer when the answer held fewer).
struct GameCounts {
    std::int32_t game_id = 0;
    std::vector<std::int32_t> room_ids;
    std::vector<std::int32_t> counts;
};

// Reads an answer of the online-count service: a seven-character tag, ':', then "n," per
// room. No value when the ':' is missing or elsewhere; counts stop at the first room for
// which no ',' follows. At most `rooms` counts.
std::optional<std::vector<std::int32_t>> ParseOnlineCounts(std::string_view answer,
                                                           std::size_t rooms);

// Asks the online-count service for the rooms of games through the network link
// library's web requests. Answers arrive on the library's thread: they are parsed and
// queued under the fetcher's lock, and `notify` is called (the lobby posts message 2024
// to its main window), so the catalogue is only ever touched on the UI thread, which takes
// the queued counts with TakeAnswers.
class OnlineCountFetcher final : public network_link::LinkRequestSink {
  public:
    OnlineCountFetcher(network_link::LinkLibrary& library, std::function<void()> notify);
    ~OnlineCountFetcher();
    OnlineCountFetcher(const OnlineCountFetcher&) = delete;
    OnlineCountFetcher& operator=(const OnlineCountFetcher&) = delete;

    // The service address; replaced at main frame creation by the settings' address.
    void SetServiceAddress(const std::string& address);
    // Asks for one game's rooms ("?roomid=1,2,"). False when the game has no rooms or no
    // request object can be had.
    bool Fetch(std::int32_t game_id, const std::vector<std::int32_t>& room_ids);
    // The answers that arrived since the last call, oldest first.
    std::vector<GameCounts> TakeAnswers();
    // Releases every request; no answer is delivered afterwards.
    void Stop();
    std::size_t requests_in_flight();

    void OnResponse(network_link::LinkRequest* request, std::int32_t code,
                    const char* text) override;

  private:
    network_link::LinkLibrary& library_;
    std::function<void()> notify_;
    std::mutex lock_;
    std::string address_;
    std::vector<network_link::LinkRequest*> idle_;
    std::map<network_link::LinkRequest*, GameCounts> asked_;
    std::vector<GameCounts> answers_;
    bool stopped_ = false;
};

// A built-in default of the service address, used until the settings replace it.
inline constexpr char kDefaultOnlineAddress[] = "http://127.0.0.1/online";

} // namespace lobby
