/*
 * Parses tool arguments against a grammar of switches, ordered actions, valued names and
 * repeatable fields, and turns numeric text into numbers. ParseCommandLine requires every argument
 * to start with "--" and records switches directly. Any other name takes the next argument as its
 * value unless it is an action without a value; Take then files it as a field, an action or a
 * single value.
 */
#include "tool_support/command_line.h"

#include <cerrno>
#include <cstdlib>

namespace tool_support {

std::string CommandLine::Get(const std::string& name) const {
    auto it = single.find(name);
    return it == single.end() ? std::string() : it->second;
}

namespace {

std::optional<Field> SplitField(const std::string& text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) {
        return std::nullopt;
    }
    return Field{text.substr(0, equals), text.substr(equals + 1)};
}

// Files `name` with its value; false when the grammar does not take it.
bool Take(const OptionGrammar& grammar, const std::string& name, const std::string& value,
          CommandLine& line) {
    // "field" gets this treatment only when the grammar enables fields; otherwise it is checked
    // like any other name.
    if (grammar.fields && name == "field") {
        std::optional<Field> field = SplitField(value);
        if (!field) {
            return false;
        }
        line.fields.push_back(std::move(*field));
        return true;
    }
    if (grammar.actions.count(name)) {
        line.actions.push_back({name, value});
        return true;
    }
    // An empty valued set accepts any name; a repeated name overwrites, so "--port 1 --port 2"
    // keeps 2.
    if (!grammar.valued.empty() && !grammar.valued.count(name)) {
        return false;
    }
    line.single[name] = value;
    return true;
}

} // namespace

std::optional<CommandLine> ParseCommandLine(int argc, const char* const* argv,
                                            const OptionGrammar& grammar) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // rfind from position 0 is a prefix test; an argument such as "x" or "-x" ends the parse.
        if (arg.rfind("--", 0) != 0) {
            return std::nullopt;
        }
        const std::string name = arg.substr(2);
        if (grammar.switches.count(name)) {
            line.switches.insert(name);
            continue;
        }
        std::string value;
        // Example: with actions {sit, ready} and actions_without_value {ready}, "--sit 1:0
        // --ready" yields sit=1:0, then ready with an empty value.
        if (!grammar.actions_without_value.count(name)) {
            if (i + 1 >= argc) {
                return std::nullopt;
            }
            value = argv[++i];
        }
        if (!Take(grammar, name, value, line)) {
            return std::nullopt;
        }
    }
    return line;
}

std::optional<long long> Number(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    // errno is cleared first because strtoll sets it only on error, such as ERANGE on overflow;
    // "12x" fails on *end instead.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') {
        return std::nullopt;
    }
    return value;
}

std::optional<unsigned short> PortNumber(const std::string& text) {
    const std::optional<long long> number = Number(text);
    // 0 and 65536 are refused; "+80" passes strtoll and gives 80.
    if (!number || *number < 1 || *number > 65535) {
        return std::nullopt;
    }
    return static_cast<unsigned short>(*number);
}

} // namespace tool_support
