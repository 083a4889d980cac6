/*
 * Asks a web service how many players are online in each room, and hands the answers from the
 * network library's thread to the UI thread. Fetch builds a "?roomid=" address, reuses an idle
 * request or creates one, and records it in asked_ before starting it. OnResponse takes that entry
 * out, parses the text, queues a GameCounts in answers_, parks the request in idle_ and calls
 * notify. TakeAnswers drains the queue. Stop marks the fetcher stopped and releases every request.
 * All shared state is read and written under lock_.
 */
#include "lobby/core/online_count_fetcher.h"

#include "platform/profile_ini.h"

#include <utility>

namespace lobby {

std::optional<std::vector<std::int32_t>> ParseOnlineCounts(std::string_view answer,
                                                           std::size_t rooms) {
    // The first ':' must sit exactly after the seven-character tag, so a ':' inside the tag also
    // rejects the answer.
    constexpr std::size_t kTagLength = 7;
    if (answer.find(':') != kTagLength) {
        return std::nullopt;
    }
    std::string_view rest = answer.substr(kTagLength + 1);
    std::vector<std::int32_t> counts;
    // Example: with "abcdefg:3,5,7" and 2 rooms this reads 3 and 5, then stops at the room limit.
    // With 3 rooms it reads 3 and 5, then breaks because "7" has no comma after it.
    while (!rest.empty() && counts.size() < rooms) {
        const std::size_t comma = rest.find(',');
        if (comma == std::string_view::npos) {
            break;
        }
        counts.push_back(platform::ParseProfileInt(rest.substr(0, comma), 0));
        rest.remove_prefix(comma + 1);
    }
    return counts;
}

OnlineCountFetcher::OnlineCountFetcher(network_link::LinkLibrary& library,
                                       std::function<void()> notify)
    : library_(library), notify_(std::move(notify)), address_(kDefaultOnlineAddress) {}

OnlineCountFetcher::~OnlineCountFetcher() {
    // Stopping here means no request outlives the fetcher, which each request holds as its sink.
    Stop();
}

void OnlineCountFetcher::SetServiceAddress(const std::string& address) {
    std::lock_guard guard(lock_);
    address_ = address;
}

bool OnlineCountFetcher::Fetch(std::int32_t game_id, const std::vector<std::int32_t>& room_ids) {
    if (room_ids.empty()) {
        return false;
    }
    network_link::LinkRequest* request = nullptr;
    std::string address;
    {
        std::lock_guard guard(lock_);
        if (stopped_) {
            return false;
        }
        // The address is built under the lock because SetServiceAddress may replace address_ at
        // the same time.
        address = address_ + "?roomid=";
        for (std::int32_t id : room_ids) {
            address += std::to_string(id) + ",";
        }
        // Idle requests are already attached to this sink, so only new ones need SetSink.
        if (!idle_.empty()) {
            request = idle_.back();
            idle_.pop_back();
        }
    }
    if (request == nullptr) {
        request = library_.CreateRequest();
        if (request == nullptr) {
            return false;
        }
        request->SetSink(this);
    }
    {
        // Registered before the request starts: the answer may come at once on the
        // library's thread.
        std::lock_guard guard(lock_);
        asked_[request] = GameCounts{game_id, room_ids, {}};
    }
    // On failure the entry is withdrawn and the request is parked for the next Fetch.
    if (!request->Request(address.c_str())) {
        std::lock_guard guard(lock_);
        asked_.erase(request);
        idle_.push_back(request);
        return false;
    }
    return true;
}

void OnlineCountFetcher::OnResponse(network_link::LinkRequest* request, std::int32_t code,
                                    const char* text) {
    bool answered = false;
    {
        std::lock_guard guard(lock_);
        auto found = asked_.find(request);
        // An answer for a request no longer in asked_, as after Stop, is ignored.
        if (found == asked_.end()) {
            return;
        }
        GameCounts counts = std::move(found->second);
        asked_.erase(found);
        // A nonzero code, a null text or an unparsable answer drops the entry without notifying,
        // but the request is still recycled.
        if (code == 0 && text != nullptr) {
            if (auto parsed = ParseOnlineCounts(text, counts.room_ids.size())) {
                counts.counts = std::move(*parsed);
                answers_.push_back(std::move(counts));
                answered = true;
            }
        }
        request->Reset();
        idle_.push_back(request);
    }
    // notify runs outside the lock because lock_ is not recursive, so a callback that calls
    // TakeAnswers would otherwise deadlock.
    if (answered && notify_) {
        notify_();
    }
}

std::vector<GameCounts> OnlineCountFetcher::TakeAnswers() {
    std::lock_guard guard(lock_);
    // The exchange leaves answers_ empty, so each answer is handed over only once.
    return std::exchange(answers_, {});
}

std::size_t OnlineCountFetcher::requests_in_flight() {
    std::lock_guard guard(lock_);
    return asked_.size();
}

void OnlineCountFetcher::Stop() {
    std::vector<network_link::LinkRequest*> all;
    {
        std::lock_guard guard(lock_);
        // Once this is set, a later Fetch returns false before it can take or create a request.
        stopped_ = true;
        all = std::exchange(idle_, {});
        for (auto& [request, counts] : asked_) {
            all.push_back(request);
        }
        asked_.clear();
    }
    // Outside the lock: Release waits for a handler of the request that may be running,
    // and that handler takes the lock.
    for (network_link::LinkRequest* request : all) {
        request->Release();
    }
}

} // namespace lobby
