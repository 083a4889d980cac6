#include "lobby/web_commands/web_command.h"

#include "platform/path_mapping.h"
#include "platform/text/code_page.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>

namespace lobby::web_commands {
namespace {

using Kind = WebAction::Kind;

WebAction Refused(std::string reason) {
    WebAction action;
    action.kind = Kind::kRefused;
    action.reason = std::move(reason);
    return action;
}

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool IsUnreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

struct Address {
    std::string scheme;
    std::string authority; // as written
    std::string host;      // lower case, without user information and port
    std::string port;
};

// Splits "scheme://authority/..." far enough to tell where an address leads.
bool ParseAddress(const std::string& text, Address& address) {
    std::size_t colon = text.find("://");
    if (colon == std::string::npos) {
        return false;
    }
    address.scheme = Lower(text.substr(0, colon));
    std::size_t start = colon + 3;
    std::size_t end = text.find_first_of("/?#", start);
    address.authority = text.substr(start, end == std::string::npos ? end : end - start);
    std::string hostPort = address.authority;
    std::size_t at = hostPort.rfind('@');
    if (at != std::string::npos) {
        hostPort.erase(0, at + 1);
    }
    std::size_t portColon = hostPort.rfind(':');
    if (portColon != std::string::npos && hostPort.find(']', portColon) == std::string::npos) {
        address.port = hostPort.substr(portColon + 1);
        hostPort.erase(portColon);
    }
    address.host = Lower(hostPort);
    return !address.host.empty();
}

// The platform's own site: the same host as the configured domain, or a host below it,
// and the configured port when the domain names one. User information is refused, since
// it can make an address look like another host's.
bool IsPlatformAddress(const Address& target, const std::string& domain) {
    Address own;
    std::string domainText = domain.find("://") == std::string::npos ? "http://" + domain : domain;
    if (!ParseAddress(domainText, own)) {
        return false;
    }
    if (target.scheme != "http" && target.scheme != "https") {
        return false;
    }
    if (target.authority.find('@') != std::string::npos) {
        return false;
    }
    bool sameHost = target.host == own.host || (target.host.size() > own.host.size() + 1 &&
                                                target.host.ends_with("." + own.host));
    return sameHost && (own.port.empty() || target.port == own.port);
}

std::string ReplaceAll(std::string text, const std::string& placeholder, const std::string& value) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
    return text;
}

WebAction RunProgram(const std::string& commandLine, const WebCommandContext& context) {
    std::vector<std::string> words = SplitCommandLine(commandLine);
    if (words.empty()) {
        return {};
    }
    std::string folder = RealPath(context.program_folder);
    std::string program = RealPath(platform::MapPath(words[0], context.program_folder));
    if (folder.empty() || program.empty() || program.rfind(folder + "/", 0) != 0) {
        return Refused("not a program inside the program folder: " + words[0]);
    }
    struct stat info {};
    if (::stat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        ::access(program.c_str(), X_OK) != 0) {
        return Refused("not an executable file: " + words[0]);
    }
    WebAction action;
    action.kind = Kind::kRunProgram;
    action.program = program;
    action.arguments.assign(words.begin() + 1, words.end());
    return action;
}

WebAction OpenAuthPage(const std::string& pattern, const WebCommandContext& context) {
    Address target;
    if (!ParseAddress(pattern, target)) {
        return Refused("not a web address");
    }
    if (target.authority.find('{') != std::string::npos) {
        return Refused("a placeholder in the host");
    }
    if (!IsPlatformAddress(target, context.platform_domain)) {
        return Refused("not an address of the platform's own site");
    }
    std::string address = ReplaceAll(pattern, "{USERNAME}", PercentEncode(context.account.Bytes()));
    address = ReplaceAll(address, "{PASSWORD}", PercentEncode(context.account_password.Bytes()));
    WebAction action;
    action.kind = Kind::kOpenPage;
    action.text = address;
    return action;
}

} // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (char c : commandLine) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) {
                words.push_back(word);
            }
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) {
        words.push_back(word);
    }
    return words;
}

std::string PercentEncode(const std::string& bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : bytes) {
        if (IsUnreserved(c)) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0F];
        }
    }
    return encoded;
}

WebAction InterpretWebCommand(const std::string& text, const WebCommandContext& context) {
    std::size_t colon = text.find(':');
    if (text.empty() || text[0] != '$' || colon == std::string::npos) {
        return {};
    }
    std::string name = text.substr(0, colon);
    std::string argument = text.substr(colon + 1);
    if (argument.empty()) {
        return {};
    }
    if (::strcasecmp(name.c_str(), "$WINEXEC") == 0) {
        return RunProgram(argument, context);
    }
    if (::strcasecmp(name.c_str(), "$MESSAGEBOX") == 0) {
        WebAction action;
        action.kind = Kind::kMessageBox;
        action.text = argument;
        return action;
    }
    if (::strcasecmp(name.c_str(), "$AUTH") == 0) {
        return OpenAuthPage(argument, context);
    }
    return {};
}

std::string HelpPageAddress(const std::string& helpDomain, const std::string& programFolder,
                            const std::string& keyword) {
    if (keyword.empty() || keyword == "." || keyword == ".." ||
        keyword.find_first_of("/\\") != std::string::npos ||
        keyword.find('\0') != std::string::npos) {
        return {};
    }
    if (!helpDomain.empty()) {
        std::string domain = helpDomain;
        if (domain.back() == '/' || domain.back() == '\\') {
            domain.pop_back();
        }
        return domain + "/gameintra/" + PercentEncode(keyword) + ".html";
    }
    std::string path = platform::MapPath("Help\\" + keyword + ".html", programFolder);
    std::string address = "file://";
    for (char c : path) {
        address += c == '/' ? std::string("/") : PercentEncode(std::string(1, c));
    }
    return address;
}

} // namespace lobby::web_commands
