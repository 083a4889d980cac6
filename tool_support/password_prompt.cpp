/*
 * Reads one line from standard input with terminal echo turned off. A scoped guard does this, and
 * its destructor restores the saved settings even if reading throws.
 */
#include "tool_support/password_prompt.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

namespace tool_support {
namespace {

// Switches the terminal's echo off while a password is typed, and back on when it goes.
class HiddenTyping {
  public:
    // Off a terminal, or when the settings cannot be read, nothing is changed and no prompt is
    // printed. The destructor then does nothing.
    HiddenTyping() : active_(::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved_) == 0) {
        if (!active_) {
            return;
        }
        termios quiet = saved_;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        std::cerr << "password: " << std::flush;
    }
    ~HiddenTyping() {
        if (!active_) {
            return;
        }
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
        std::cerr << std::endl;
    }
    HiddenTyping(const HiddenTyping&) = delete;
    HiddenTyping& operator=(const HiddenTyping&) = delete;

  private:
    termios saved_{};
    bool active_;
};

} // namespace

std::string ReadPasswordLine() {
    HiddenTyping hidden;
    std::string password;
    std::getline(std::cin, password);
    return password;
}

} // namespace tool_support
