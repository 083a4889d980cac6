#pragma once

#include "platform/window/window.h"

#include <cstdint>
#include <string>
#include <vector>

// A window class that records every message its windows receive.
namespace platform::test {

struct Recorded {
    WindowHandle window;
    std::uint32_t message;
    std::uintptr_t wparam;
    std::intptr_t lparam;
};

class MessageLog {
  public:
    std::vector<Recorded> entries;
    // The messages of one kind, in order, for one window (null: any).
    std::vector<Recorded> Of(std::uint32_t message, WindowHandle window = nullptr) const {
        std::vector<Recorded> out;
        for (const Recorded& r : entries) {
            if (r.message == message && (!window || r.window == window)) {
                out.push_back(r);
            }
        }
        return out;
    }
    // The sequence of message numbers among `interesting`, in order.
    std::vector<std::uint32_t> Sequence(const std::vector<std::uint32_t>& interesting) const {
        std::vector<std::uint32_t> out;
        for (const Recorded& r : entries) {
            for (std::uint32_t m : interesting) {
                if (r.message == m) {
                    out.push_back(m);
                }
            }
        }
        return out;
    }
};

inline WindowProcedure Recorder(MessageLog& log) {
    return [&log](WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                  std::intptr_t lparam) -> MessageResult {
        log.entries.push_back(Recorded{window, message, wparam, lparam});
        return DefaultWindowProcedure(window, message, wparam, lparam);
    };
}

} // namespace platform::test
