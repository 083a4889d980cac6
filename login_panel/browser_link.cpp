/*
 * Converts a GBK address taken from settings into UTF-8 and refuses it unless
 * platform::IsWebAddress accepts it. The address is then handed as a single argument to the first
 * xdg-open found, through a ProgramStarter so that the start can be replaced.
 */
#include "login_panel/browser_link.h"

#include "platform/process.h"
#include "platform/text/code_page.h"
#include "platform/text/web_address.h"

#include <filesystem>

namespace login_panel {
namespace {

std::string OpenerPath() {
    // Only these two fixed paths are checked; an empty result makes OpenInBrowser return false.
    for (const char* candidate : {"/usr/bin/xdg-open", "/usr/local/bin/xdg-open"}) {
        if (std::filesystem::exists(candidate)) {
            return candidate;
        }
    }
    return {};
}

} // namespace

bool ProcessStarter::Start(const std::string& program, const std::vector<std::string>& arguments) {
    return platform::Process::Start(program, arguments).has_value();
}

bool OpenInBrowser(std::string_view addressGbk, ProgramStarter& starter) {
    std::optional<std::string> address = platform::TryGbkToUtf8(addressGbk);
    if (!address || !platform::IsWebAddress(*address)) {
        return false;
    }
    std::string opener = OpenerPath();
    if (opener.empty()) {
        return false;
    }
    return starter.Start(opener, {*address});
}

} // namespace login_panel
