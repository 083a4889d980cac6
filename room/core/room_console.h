#pragma once

// The hidden command console of the room: support and test commands over the link and
// the room's data. Its output lines are console output (they go to the chat view and, as
// console lines, to the room log).

#include "room/core/room_link.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace room {

// What the console asks of the room window (everything that is not the link's).
class ConsoleWindow {
  public:
    virtual void HideConsole() = 0;
    // Attaches or detaches the text console ("MORE"); answers whether one is attached now.
    virtual bool ToggleTextConsole() = 0;
    virtual void ToggleDebug() = 0;
    virtual void ClearChat() = 0;
    virtual void Locate(std::uint16_t table, std::uint8_t seat) = 0;

  protected:
    ~ConsoleWindow() = default;
};

class RoomConsole {
  public:
    RoomConsole(RoomLink& link, ConsoleWindow& window) : link_(link), window_(window) {}

    struct Result {
        bool ran = false;                // false: "INVALID COMMAND." (the text stays)
        std::vector<std::string> output; // UTF-8 console lines, in order
    };
    // `command` is UTF-8 as typed.
    Result Run(std::string_view command);

  private:
    Result RunCommand(std::string_view command);
    void FindDesk(std::string_view argument, Result& result);
    void FindPlayer(const PlayerEntry* entry, const std::string& heading,
                    const std::string& missing, Result& result);

    RoomLink& link_;
    ConsoleWindow& window_;
    std::optional<std::pair<std::uint16_t, std::uint8_t>> located_;
};

} // namespace room
