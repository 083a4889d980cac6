// Tool-button targets and what the lobby does with them.

#include "lobby/web_commands/web_command.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace lobby::web_commands;
using Kind = WebAction::Kind;

class WebCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("web_command_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "Lobby/Tools");
        Make(root_ / "Lobby/Tools/viewer", 0755);
        Make(root_ / "Lobby/readme.txt", 0644);
        Make(root_ / "outside", 0755);
        fs::create_symlink(root_ / "outside", root_ / "Lobby/Tools/link");
        context_.program_folder = (root_ / "Lobby").string() + "/";
        context_.platform_domain = "http://game.example.com:8080/";
        context_.account = platform::GbkText::FromBytes("huiyuan");
        context_.account_password = platform::GbkText::FromBytes("p&w d=1");
    }
    void TearDown() override { fs::remove_all(root_); }

    static void Make(const fs::path& path, int mode) {
        std::ofstream(path) << "x";
        fs::permissions(path, static_cast<fs::perms>(mode));
    }

    fs::path root_;
    WebCommandContext context_;
};

TEST_F(WebCommandTest, TargetsAndTheirActions) {
    std::string viewer = (root_ / "Lobby/Tools/viewer").string();
    struct Case {
        std::string target;
        Kind kind;
        std::string text = {};
        std::vector<std::string> arguments = {};
    } cases[] = {
        // Plain and malformed targets are no commands.
        {"http://game.example.com/", Kind::kNothing},
        {"$MESSAGEBOX", Kind::kNothing},
        {"$MESSAGEBOX:", Kind::kNothing},
        {"$UNKNOWN:x", Kind::kNothing},
        {"$MESSAGEBOX:hello: world", Kind::kMessageBox, "hello: world"},
        {"$messagebox:lower case", Kind::kMessageBox, "lower case"},
        // Programs: inside the program folder only, with an argument vector.
        {"$WINEXEC:Tools\\viewer.exe \"two words\" ; rm -rf /",
         Kind::kRunProgram,
         viewer,
         {"two words", ";", "rm", "-rf", "/"}},
        {"$winexec:tools\\VIEWER", Kind::kRunProgram, viewer},
        {"$WINEXEC:" + viewer + " a", Kind::kRunProgram, viewer, {"a"}},
        {"$WINEXEC:..\\outside", Kind::kRefused},
        {"$WINEXEC:Tools\\..\\..\\outside", Kind::kRefused},
        {"$WINEXEC:/bin/sh -c id", Kind::kRefused},
        {"$WINEXEC:Tools\\link", Kind::kRefused},
        {"$WINEXEC:readme.txt", Kind::kRefused},
        {"$WINEXEC:Tools", Kind::kRefused},
        {"$WINEXEC:notepad.exe x", Kind::kRefused},
        {"$WINEXEC:   ", Kind::kNothing},
        // Account pages: the platform's own site only, values percent-encoded.
        {"$AUTH:http://game.example.com:8080/pay?u={USERNAME}&p={PASSWORD}&again={USERNAME}",
         Kind::kOpenPage,
         "http://game.example.com:8080/pay?u=huiyuan&p=p%26w%20d%3D1&again=huiyuan"},
        {"$auth:https://bbs.game.example.com:8080/{USERNAME}", Kind::kOpenPage,
         "https://bbs.game.example.com:8080/huiyuan"},
        {"$AUTH:http://game.example.com:8080/no-placeholders", Kind::kOpenPage,
         "http://game.example.com:8080/no-placeholders"},
        {"$AUTH:http://evil.example.org/?p={PASSWORD}", Kind::kRefused},
        {"$AUTH:http://game.example.com.evil.org:8080/?p={PASSWORD}", Kind::kRefused},
        {"$AUTH:http://xgame.example.com:8080/?p={PASSWORD}", Kind::kRefused},
        {"$AUTH:http://game.example.com:9090/?p={PASSWORD}", Kind::kRefused},
        {"$AUTH:http://game.example.com:8080@evil.org/?p={PASSWORD}", Kind::kRefused},
        {"$AUTH:http://{USERNAME}.game.example.com:8080/", Kind::kRefused},
        {"$AUTH:ftp://game.example.com:8080/{PASSWORD}", Kind::kRefused},
        {"$AUTH:javascript:alert({PASSWORD})", Kind::kRefused},
    };
    for (const Case& c : cases) {
        WebAction action = InterpretWebCommand(c.target, context_);
        EXPECT_EQ(action.kind, c.kind) << c.target << " -> " << action.reason;
        if (c.kind == Kind::kRunProgram) {
            EXPECT_EQ(action.program, c.text) << c.target;
            EXPECT_EQ(action.arguments, c.arguments) << c.target;
        } else if (c.kind == Kind::kMessageBox || c.kind == Kind::kOpenPage) {
            EXPECT_EQ(action.text, c.text) << c.target;
        } else if (c.kind == Kind::kRefused) {
            EXPECT_FALSE(action.reason.empty()) << c.target;
        }
    }
}

TEST_F(WebCommandTest, AccountsAreEncodedAsTheirGbkBytes) {
    context_.account = platform::GbkText::FromBytes("\xC6\xE5"); // GBK
    context_.account_password = platform::GbkText::FromBytes("{PASSWORD}");
    WebAction action = InterpretWebCommand(
        "$AUTH:http://game.example.com:8080/?u={USERNAME}&p={PASSWORD}", context_);
    EXPECT_EQ(action.text, "http://game.example.com:8080/?u=%C6%E5&p=%7BPASSWORD%7D");
}

TEST(CommandLine, WordsAndQuotes) {
    EXPECT_EQ(SplitCommandLine("a  b\t\"c d\" \"\" e\"f g\""),
              (std::vector<std::string>{"a", "b", "c d", "", "ef g"}));
    EXPECT_EQ(SplitCommandLine(""), std::vector<std::string>{});
}

TEST(HelpPage, DomainOrLocalFile) {
    struct Case {
        std::string domain, keyword, address;
    } cases[] = {
        {"http://h.example.com", "wuziqi", "http://h.example.com/gameintra/wuziqi.html"},
        {"http://h.example.com/", "wuziqi", "http://h.example.com/gameintra/wuziqi.html"},
        {"http://h.example.com\\", "wuziqi", "http://h.example.com/gameintra/wuziqi.html"},
        {"http://h.example.com//", "a b", "http://h.example.com//gameintra/a%20b.html"},
        {"", "wuziqi", "file:///p/Lobby/Help/wuziqi.html"},
        {"", "../../etc/x", ""},
        {"http://h.example.com", "..", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HelpPageAddress(c.domain, "/p/Lobby/", c.keyword), c.address)
            << c.domain << " " << c.keyword;
    }
}

} // namespace
