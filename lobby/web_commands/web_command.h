#pragma once

#include "platform/text/gbk_text.h"

#include <string>
#include <vector>

namespace lobby::web_commands {

// What the lobby knows when it carries out a tool button's web command.
struct WebCommandContext {
    std::string program_folder;  // native, with or without a trailing '/'
    std::string platform_domain; // Lobby.ini [CONFIG] DOMAIN, the platform's own site
    platform::GbkText account;   // from the lobby's copy of the login result
    platform::GbkText account_password;
};

// What a web command asks the lobby to do.
struct WebAction {
    enum class Kind {
        kNothing,    // not a command, an empty argument, or an unknown name
        kRunProgram, // start `program` with `arguments` (never through a shell)
        kMessageBox, // a message box with `text` and the caption "系统提示"
        kOpenPage,   // select the lobby tab and open `text` in its web view
        kRefused,    // a known command whose argument may not be used; `reason` says why
    };
    Kind kind = Kind::kNothing;
    std::string program;
    std::vector<std::string> arguments;
    std::string text;
    std::string reason;
};

// Interprets "$NAME:argument" (the name compared ignoring case; the argument is everything
// after the first ':').
//   $WINEXEC:    the argument is a command line; its first word must name an executable
//                file inside the program folder; the other words become its arguments.
//   $MESSAGEBOX: shows the argument.
//   $AUTH:       the argument is a page address on the platform's own domain, with
//                {USERNAME} and {PASSWORD} replaced by the percent-encoded account and
//                password; an address elsewhere, or one whose host holds a placeholder,
//                is refused, so the password never leaves for another site.
WebAction InterpretWebCommand(const std::string& text, const WebCommandContext& context);

// The words of a command line: blanks separate them, double quotes group blanks into one.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// RFC 3986 percent-encoding of every byte but the unreserved ones.
std::string PercentEncode(const std::string& bytes);

// The help page of a game: "<domain>/gameintra/<keyword>.html" when Lobby.ini names a
// HELPDOMAIN (one trailing '/' or '\\' removed), else the local file
// "<program folder>Help/<keyword>.html" as a file address. Empty for a keyword that could
// leave the help folder.
std::string HelpPageAddress(const std::string& helpDomain, const std::string& programFolder,
                            const std::string& keyword);

} // namespace lobby::web_commands
