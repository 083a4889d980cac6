#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace login_panel {

// True for an address the dialog may hand to the user's browser: "http://" or
// "https://" (any letter case) followed by a host, with no blank or control character.
// Other schemes (file:, javascript:, a program path) are refused, since the addresses
// come from settings files that pushed files may replace.
bool IsBrowsableAddress(std::string_view utf8Address);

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
// cannot be started.
bool OpenInBrowser(std::string_view addressGbk, ProgramStarter& starter);

} // namespace login_panel
