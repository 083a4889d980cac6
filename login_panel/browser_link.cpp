#include "login_panel/browser_link.h"

#include "platform/code_page.h"
#include "platform/process.h"

#include <filesystem>

namespace login_panel {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

std::string OpenerPath() {
    for (const char* candidate : {"/usr/bin/xdg-open", "/usr/local/bin/xdg-open"})
        if (std::filesystem::exists(candidate))
            return candidate;
    return {};
}

} // namespace

bool IsBrowsableAddress(std::string_view address) {
    size_t rest = 0;
    if (StartsWithNoCase(address, "https://"))
        rest = 8;
    else if (StartsWithNoCase(address, "http://"))
        rest = 7;
    else
        return false;
    if (rest >= address.size() || address[rest] == '/')
        return false; // no host
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7F)
            return false;
    return true;
}

bool ProcessStarter::Start(const std::string& program, const std::vector<std::string>& arguments) {
    return platform::Process::Start(program, arguments).has_value();
}

bool OpenInBrowser(std::string_view addressGbk, ProgramStarter& starter) {
    std::optional<std::string> address = platform::TryGbkToUtf8(addressGbk);
    if (!address || !IsBrowsableAddress(*address))
        return false;
    std::string opener = OpenerPath();
    if (opener.empty())
        return false;
    return starter.Start(opener, {*address});
}

} // namespace login_panel
