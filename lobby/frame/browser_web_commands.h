#pragma once

#include "lobby/core/lobby_hooks.h"

namespace lobby {

// What the lobby does with web commands until the web command bridge lands: a command
// whose argument is a plain http or https address opens it in the user's browser; any
// other command is logged and left alone. Help pages wait for the bridge too.
class BrowserWebCommands final : public WebCommands {
  public:
    void Run(const std::string& command) override;
    void OpenHelpPage(const CatalogueGame& game) override;
};

// Opens an http or https address in the user's browser (xdg-open with the address as its
// one argument, never through a shell). False for anything else.
bool OpenInBrowser(const std::string& address);

} // namespace lobby
