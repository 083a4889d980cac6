#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lobby::close_page {

// The close page settings of lobby.zip: size (100 x 100 unless given) and page address.
struct ClosePageSettings {
    int width = 100;
    int height = 100;
    std::string address;
};

struct ClosePageStart {
    std::string program;                // native path of CloseWnd in the program folder
    std::vector<std::string> arguments; // width, height, address
};

// What is started at a normal end of the lobby: nothing when the restart flag is set or the
// address is empty; otherwise "CloseWnd" of the program folder with the width, the height
// and the address as three arguments (an address with blanks stays one argument).
std::optional<ClosePageStart> ClosePageFor(const std::string& programFolder,
                                           const ClosePageSettings& settings, bool restarting);

// Starts it (without waiting) and logs "CLOSE: [<1 started, 0 not>].<command>"; whether it
// started.
bool StartClosePage(const std::string& programFolder, const ClosePageSettings& settings,
                    bool restarting, const std::function<void(const std::string&)>& log);

// Reads "W,H" of lobby.zip's size attribute; a missing or bad part keeps its default.
void ParseClosePageSize(const std::string& text, ClosePageSettings& settings);

} // namespace lobby::close_page
