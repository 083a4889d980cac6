#pragma once

// The command lines of the tools (room-probe, room-viewer, login-probe): "--name value"
// options, switches without a value, actions kept in their order, and the login record's
// "--field NAME=VALUE" settings.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tool_support {

// An option that may repeat and whose order matters ("--sit 1:0 --ready").
struct Action {
    std::string name;
    std::string value;
};

// One "--field NAME=VALUE": the name before the first '=', the value after it.
struct Field {
    std::string name;
    std::string value;
};

// Which names a tool takes, and how.
struct OptionGrammar {
    std::set<std::string> switches;              // no value; their presence counts
    std::set<std::string> actions;               // kept in order, may repeat
    std::set<std::string> actions_without_value; // those actions that take no value
    std::set<std::string> valued;                // the names taking a value; empty: any name
    bool fields = false;                         // "--field NAME=VALUE", repeatable
};

struct CommandLine {
    std::map<std::string, std::string> single; // the last value of each valued name
    std::set<std::string> switches;
    std::vector<Field> fields;
    std::vector<Action> actions;

    std::string Get(const std::string& name) const;
    bool Has(const std::string& name) const { return single.count(name) != 0; }
    bool Switch(const std::string& name) const { return switches.count(name) != 0; }
};

// Nothing when an argument is not an option, a value is missing, a field has no '=' or a
// name is not one the grammar takes.
std::optional<CommandLine> ParseCommandLine(int argc, const char* const* argv,
                                            const OptionGrammar& grammar);

// A whole decimal number (sign allowed), nothing for anything else or an overflow.
std::optional<long long> Number(const std::string& text);

// A port number from 1 to 65535, nothing otherwise.
std::optional<unsigned short> PortNumber(const std::string& text);

} // namespace tool_support
