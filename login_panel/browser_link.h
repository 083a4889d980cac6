#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace login_panel {

// Starts a program with an argument vector; the real one never goes through a shell.
class ProgramStarter {
  public:
    virtual bool Start(const std::string& program, const std::vector<std::string>& arguments) = 0;

  protected:
    ~ProgramStarter() = default;
};

// Starts programs with platform::Process.
class ProcessStarter : public ProgramStarter {
  public:
    bool Start(const std::string& program, const std::vector<std::string>& arguments) override;
};

// Opens an address (GBK, as the settings hold it) in the user's browser through the
// desktop's opener ("xdg-open ADDRESS"). False when the address is refused or the opener
// cannot be started. Only web addresses pass (platform::IsWebAddress): the addresses come
// from settings files that pushed files may replace, so file:, javascript: or a program
// path must never reach the opener.
bool OpenInBrowser(std::string_view addressGbk, ProgramStarter& starter);

} // namespace login_panel
