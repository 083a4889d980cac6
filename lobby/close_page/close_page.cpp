/*
 * Decides whether the lobby starts its close page program at exit, starts it and logs the attempt,
 * and reads the size setting. ClosePageFor builds the program path and three arguments from the
 * settings. StartClosePage runs that plan through platform::Process and writes one log line.
 */
#include "lobby/close_page/close_page.h"

#include "platform/path_mapping.h"
#include "platform/process.h"

#include <cstdlib>

namespace lobby::close_page {

std::optional<ClosePageStart> ClosePageFor(const std::string& programFolder,
                                           const ClosePageSettings& settings, bool restarting) {
    // A restart or an empty address means nothing is started, whatever the size.
    if (restarting || settings.address.empty()) {
        return std::nullopt;
    }
    return ClosePageStart{
        platform::MapPath("CloseWnd.exe", programFolder),
        {std::to_string(settings.width), std::to_string(settings.height), settings.address}};
}

bool StartClosePage(const std::string& programFolder, const ClosePageSettings& settings,
                    bool restarting, const std::function<void(const std::string&)>& log) {
    auto start = ClosePageFor(programFolder, settings, restarting);
    if (!start) {
        return false;
    }
    // Success means only that Process::Start returned a process; the program's exit is not
    // awaited.
    bool started = platform::Process::Start(start->program, start->arguments).has_value();
    if (log) {
        std::string command = start->program;
        // Arguments are joined with single spaces for the log only, so an address with blanks
        // reads as several words there but is still passed as one argument.
        for (const std::string& argument : start->arguments) {
            command += " " + argument;
        }
        log("CLOSE: [" + std::to_string(started ? 1 : 0) + "]." + command);
    }
    return started;
}

void ParseClosePageSize(const std::string& text, ClosePageSettings& settings) {
    std::size_t comma = text.find(',');
    auto number = [](const std::string& part, int fallback) {
        char* end = nullptr;
        long value = std::strtol(part.c_str(), &end, 10);
        // A part counts if strtol read at least one digit and the value is 1 to 10000. Trailing
        // text is ignored, so "320px" gives 320, while "0", "-5" or "x" keep the fallback.
        return end != part.c_str() && value > 0 && value <= 10000 ? static_cast<int>(value)
                                                                  : fallback;
    };
    settings.width = number(text.substr(0, comma), settings.width);
    // Without a comma the whole text is the width, and the height stays as it was.
    if (comma != std::string::npos) {
        settings.height = number(text.substr(comma + 1), settings.height);
    }
}

} // namespace lobby::close_page
