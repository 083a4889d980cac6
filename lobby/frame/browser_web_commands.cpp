/*
 * Runs web commands by opening their argument in the user's browser through xdg-open when it is a
 * web address, and logs every other command.
 */
#include "lobby/frame/browser_web_commands.h"

#include "platform/process.h"
#include "platform/text/code_page.h"
#include "platform/text/web_address.h"

#include <cstdio>

namespace lobby {

bool OpenInBrowser(const std::string& address) {
    if (!platform::IsWebAddress(address)) {
        return false;
    }
    std::string error;
    // Success means only that xdg-open started, not that a page opened.
    auto process = platform::Process::Start("/usr/bin/xdg-open", {address}, {}, &error);
    if (!process) {
        std::fprintf(stderr, "lobby: cannot open %s: %s\n", address.c_str(), error.c_str());
    }
    return process.has_value();
}

void BrowserWebCommands::Run(const std::string& command) {
    const std::size_t colon = command.find(':');
    const std::string argument = colon == std::string::npos ? "" : command.substr(colon + 1);
    if (!OpenInBrowser(argument)) {
        // The log shows only the command name, converted from GBK.
        std::fprintf(stderr, "lobby: web command not run: %s\n",
                     platform::GbkToUtf8(command.substr(0, colon)).c_str());
    }
}

void BrowserWebCommands::OpenHelpPage(const CatalogueGame&) {}

} // namespace lobby
