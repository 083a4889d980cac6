/*
 * Tests the command-line parser against two grammar shapes, and tests the login-record builder.
 * The cases pin down refusals, last value wins, action values taken verbatim, field splitting,
 * number ranges and GBK text cut on whole characters.
 */
#include "tool_support/command_line.h"
#include "tool_support/login_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tool_support {
namespace {

// room-probe's shape: any valued name, a switch, actions with and without a value, fields.
OptionGrammar ProbeGrammar() {
    OptionGrammar grammar;
    grammar.switches = {"login"};
    grammar.actions = {"sit", "ready", "chat"};
    grammar.actions_without_value = {"ready"};
    grammar.fields = true;
    return grammar;
}

// room-viewer's shape: only the names it knows take a value.
OptionGrammar ViewerGrammar() {
    OptionGrammar grammar;
    grammar.switches = {"login"};
    grammar.valued = {"host", "port"};
    grammar.fields = true;
    return grammar;
}

// argv holds pointers into the strings of words, valid for this call. "tool" fills argv[0] as on a
// real command line, so each case reads as the words a user types.
std::optional<CommandLine> ParseWords(const std::vector<std::string>& words,
                                      const OptionGrammar& grammar) {
    std::vector<const char*> argv{"tool"};
    for (const std::string& word : words) {
        argv.push_back(word.c_str());
    }
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), grammar);
}

struct BadLine {
    const char* why;
    std::vector<std::string> words;
    OptionGrammar grammar;
};

TEST(CommandLineTest, RefusesBadLines) {
    // Each case carries its reason, printed if it parses after all. ViewerGrammar accepts only the
    // names it lists, so --room and --colour fail. Under ProbeGrammar --ready takes no value but
    // --sit does, so "--ready --sit" fails at the end.
    const BadLine lines[] = {
        {"a word that is no option", {"host"}, ProbeGrammar()},
        {"a single dash", {"-host", "h"}, ProbeGrammar()},
        {"a value missing at the end", {"--host"}, ProbeGrammar()},
        {"an action's value missing", {"--ready", "--sit"}, ProbeGrammar()},
        {"a field without '='", {"--field", "N1"}, ProbeGrammar()},
        {"a field without value", {"--field"}, ProbeGrammar()},
        {"a name the grammar does not know", {"--room", "1"}, ViewerGrammar()},
        {"an unknown name without value", {"--host", "h", "--colour"}, ViewerGrammar()},
        {"a value after a switch", {"--login", "yes"}, ViewerGrammar()},
    };
    for (const BadLine& line : lines) {
        EXPECT_FALSE(ParseWords(line.words, line.grammar)) << line.why;
    }
}

TEST(CommandLineTest, ValuesSwitchesActionsAndFields) {
    // --chat takes "--not-a-name" as its value, so that word is never parsed as an option. --host
    // appears twice to show the later value replacing the earlier one.
    auto line =
        ParseWords({"--host", "127.0.0.1", "--login", "--sit", "1:0", "--ready", "--chat",
                    "--not-a-name", "--field", "T4=a=b", "--field", "N1=", "--host", "example"},
                   ProbeGrammar());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->Get("host"), "example"); // the last value wins
    EXPECT_TRUE(line->Switch("login"));
    ASSERT_EQ(line->actions.size(), 3u);
    EXPECT_EQ(line->actions[0].name, "sit");
    EXPECT_EQ(line->actions[0].value, "1:0");
    EXPECT_EQ(line->actions[1].name, "ready");
    EXPECT_EQ(line->actions[1].value, "");
    EXPECT_EQ(line->actions[2].name, "chat");
    EXPECT_EQ(line->actions[2].value, "--not-a-name"); // a value is the next word, whatever
    ASSERT_EQ(line->fields.size(), 2u);
    EXPECT_EQ(line->fields[0].name, "T4");
    EXPECT_EQ(line->fields[0].value, "a=b"); // split at the first '='
    EXPECT_EQ(line->fields[1].name, "N1");
    EXPECT_EQ(line->fields[1].value, "");
}

TEST(CommandLineTest, WithoutFieldsAFieldIsAPlainValue) {
    // An empty grammar has fields off, so --field is just a valued name and needs no '='.
    auto line = ParseWords({"--field", "no-equals", "--port", "1"}, OptionGrammar{});
    ASSERT_TRUE(line);
    EXPECT_EQ(line->Get("field"), "no-equals");
    EXPECT_TRUE(line->fields.empty());
    EXPECT_FALSE(line->Has("host"));
    EXPECT_EQ(line->Get("host"), "");
}

TEST(CommandLineTest, EmptyLineIsGood) {
    auto line = ParseWords({}, ViewerGrammar());
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->single.empty());
    EXPECT_FALSE(line->Switch("login"));
}

TEST(CommandLineTest, NumbersAndPorts) {
    // Number rejects an empty text, trailing junk and values past its range. PortNumber keeps 1 to
    // 65535, so 0 and 65536 fail.
    EXPECT_EQ(Number("-42"), -42);
    EXPECT_EQ(Number("+7"), 7);
    EXPECT_FALSE(Number(""));
    EXPECT_FALSE(Number("12x"));
    EXPECT_FALSE(Number("99999999999999999999"));
    EXPECT_EQ(PortNumber("1"), 1);
    EXPECT_EQ(PortNumber("65535"), 65535);
    EXPECT_FALSE(PortNumber("0"));
    EXPECT_FALSE(PortNumber("65536"));
    EXPECT_FALSE(PortNumber("port"));
}

TEST(LoginFieldsTest, FillsTheRecordFromTheFields) {
    // N1 feeds UserNumber. N5 and N8 land in the first and last of the four room values, at the
    // int32 limits. T4 is converted from UTF-8 to GBK.
    auto record = LoginRecordFromFields(
        0x01020304, "huiyuan", "secret",
        {{"N1", "-5"}, {"N5", "2147483647"}, {"N8", "-2147483648"}, {"T4", "玩家"}});
    ASSERT_TRUE(record);
    EXPECT_EQ(record->VersionNumber, 0x01020304);
    EXPECT_EQ(record->UserNumber(), -5);
    EXPECT_EQ(record->Account().Bytes(), "huiyuan");
    EXPECT_EQ(record->Password().Bytes(), "secret");
    EXPECT_EQ(record->Nickname().Bytes(), "\xCD\xE6\xBC\xD2"); // 玩家 in GBK
    const std::array<int32_t, 4> room{2147483647, 0, 0, -2147483648};
    EXPECT_EQ(record->RoomLoginValues(), room);
}

TEST(LoginFieldsTest, AFieldForT1ReplacesTheAccount) {
    // A T1 field overrides the account argument.
    auto record = LoginRecordFromFields(0, "first", "", {{"T1", "second"}});
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Account().Bytes(), "second");
}

TEST(LoginFieldsTest, RefusesBadFields) {
    // Names the builder refuses (N2, N14, password, lowercase t1), numbers one past the int32
    // range and non-numbers each make the whole record fail.
    const std::vector<Field> bad[] = {
        {{"N2", "1"}},           {{"N14", "1"}},  {{"password", "x"}}, {{"N1", "2147483648"}},
        {{"N5", "-2147483649"}}, {{"N6", "six"}}, {{"N7", ""}},        {{"t1", "lower"}},
    };
    for (const std::vector<Field>& fields : bad) {
        EXPECT_FALSE(LoginRecordFromFields(0, "a", "p", fields)) << fields[0].name;
    }
}

TEST(LoginFieldsTest, LongTextsAreCutOnAWholeCharacter) {
    // Six bytes leave five for text before the terminator. In the first case the two-byte
    // character would end at byte six, so it is dropped. In the second it fits, followed by one
    // more byte.
    char field[6];
    SetField(field, platform::GbkText::FromBytes("abcd\xC4\xE3xy"));
    EXPECT_EQ(std::string(field), "abcd"); // the two-byte character would not fit whole
    SetField(field, platform::GbkText::FromBytes("ab\xC4\xE3xyz"));
    EXPECT_EQ(std::string(field), "ab\xC4\xE3x");
}

} // namespace
} // namespace tool_support
