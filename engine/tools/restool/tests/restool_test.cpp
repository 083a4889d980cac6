/*
 * Tests the resource tool end to end. Most cases build sample folders in a fresh temporary folder
 * and run the tool binary through the shell. The results are then checked in several ways: with
 * the library functions of the pack and texture modules, with outside programs (Info-ZIP's zip and
 * unzip, rsvg-convert), and with the engine's own pack reader and texture loader. Helpers at the
 * top create and clean up folders, write files, quote paths and return exit statuses, so each test
 * reads as a short script of commands and expectations.
 */
#include "engine/files/resource_pack.h"
#include "engine/resources/texture.h"
#include "engine/resources/texture_codecs.h"
#include "engine/tools/restool/description_check.h"
#include "engine/tools/restool/pack_archive.h"
#include "engine/tools/restool/texture_convert.h"

#include "platform/file_io.h"
#include "platform/text/code_page.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace restool {
namespace {

namespace fs = std::filesystem;

// Owns a uniquely named folder under the system temporary folder for one test; the destructor
// removes it with everything in it, ignoring errors.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "restool-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place and creates the folder, which is why the pattern is
        // a writable std::string.
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // Joins a name under the folder, so tmp / "in" reads like a path expression; the result is a
    // plain string for the APIs and the shell commands.
    std::string operator/(const std::string& name) const {
        return (fs::path(path_) / name).string();
    }
    const std::string& Path() const { return path_; }

  private:
    std::string path_;
};

// Missing parent folders are created first, so nested names such as images/Btn.png can be written
// directly; a failed write fails the test through ASSERT, which needs this void return.
void Write(const std::string& path, const std::string& data) {
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(platform::WriteFileAtomic(path, data));
}

// Single quotes make the shell take a temporary path as one word.
std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

// Runs a command line built by the test from its own temporary paths; the exit status.
int RunCommand(const std::string& command) {
    // The parentheses make the outer redirection silence the whole command while keeping a
    // redirection inside it, as the unzip call below uses to send the entry to a file.
    int status = std::system(("(" + command + ") >/dev/null 2>&1").c_str());
    // A command ended by a signal gives -1, which no expected exit code matches.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Restool() {
    return Quote(RESTOOL_PATH);
}

// The samples cover a text file, a 5000-byte binary pattern, an empty file and a Chinese name in a
// subfolder. Keys are UTF-8; the pack sorts GBK names by bytes, so ResTest.xml (R, 0x52) comes
// before the images/ entries (i, 0x69), and the Chinese name, whose GBK bytes are high, comes
// last, giving the indexes 1 and 3 checked below.
std::map<std::string, std::string> SampleFiles() {
    std::string binary;
    for (int i = 0; i < 5000; ++i) {
        binary.push_back(static_cast<char>((i * 7919) & 0xff));
    }
    return {{"ResTest.xml", "<resources name=\"Test\"/>"},
            {"images/Btn.png", binary},
            {"images/empty.bin", ""},
            {"中文/按钮.qim", binary.substr(0, 777)}};
}

void WriteFolder(const std::string& folder, const std::map<std::string, std::string>& files) {
    for (const auto& [name, data] : files) {
        Write(folder + "/" + name, data);
    }
}

// Counting regular files catches extra files that extraction should not have made; then each
// expected file is compared byte for byte.
void ExpectSameFolder(const std::string& folder, const std::map<std::string, std::string>& files) {
    std::size_t count = 0;
    for (auto it = fs::recursive_directory_iterator(folder);
         it != fs::recursive_directory_iterator(); ++it) {
        count += it->is_regular_file();
    }
    EXPECT_EQ(count, files.size());
    for (const auto& [name, data] : files) {
        auto got = platform::ReadWholeFile(folder + "/" + name);
        ASSERT_TRUE(got) << name;
        EXPECT_EQ(*got, data) << name;
    }
}

TEST(Restool, PackListExtractRoundTripKeepsEveryByte) {
    TempFolder tmp;
    const auto files = SampleFiles();
    WriteFolder(tmp / "in", files);
    ASSERT_EQ(RunCommand(Restool() + " pack " + Quote(tmp / "in") + " " + Quote(tmp / "p.dat")), 0);

    std::vector<PackEntry> entries;
    ASSERT_EQ(ListPack(tmp / "p.dat", entries), "");
    ASSERT_EQ(entries.size(), 4u);
    // Names are stored as GBK bytes, sorted.
    EXPECT_EQ(entries[3].name, platform::Utf8ToGbk("中文/按钮.qim"));
    EXPECT_EQ(entries[1].name, "images/Btn.png");
    EXPECT_EQ(entries[1].size, 5000u);
    EXPECT_FALSE(entries[1].encrypted);
    EXPECT_EQ(RunCommand(Restool() + " list " + Quote(tmp / "p.dat")), 0);

    ASSERT_EQ(RunCommand(Restool() + " extract " + Quote(tmp / "p.dat") + " " + Quote(tmp / "out")),
              0);
    ExpectSameFolder(tmp / "out", files);

    // The same folder packs to the same bytes.
    ASSERT_EQ(RunCommand(Restool() + " pack " + Quote(tmp / "in") + " " + Quote(tmp / "q.dat")), 0);
    // The two packs are compared whole, so any field that varied between runs, such as a time
    // stamp, would fail this.
    EXPECT_EQ(platform::ReadWholeFile(tmp / "p.dat"), platform::ReadWholeFile(tmp / "q.dat"));
}

TEST(Restool, PasswordPackIsStandardTraditionalEncryption) {
    TempFolder tmp;
    const auto files = SampleFiles();
    WriteFolder(tmp / "in", files);
    ASSERT_EQ(RunCommand(Restool() + " pack " + Quote(tmp / "in") + " " + Quote(tmp / "p.dat") +
                         " -p s3cret"),
              0);
    std::vector<PackEntry> entries;
    ASSERT_EQ(ListPack(tmp / "p.dat", entries), "");
    // Index 1 is images/Btn.png, as in the sorted order of the samples.
    EXPECT_TRUE(entries[1].encrypted);

    // Info-ZIP's unzip opens it with the password.
    ASSERT_EQ(RunCommand("unzip -P s3cret -p " + Quote(tmp / "p.dat") + " images/Btn.png > " +
                         Quote(tmp / "btn.out")),
              0);
    EXPECT_EQ(platform::ReadWholeFile(tmp / "btn.out"), files.at("images/Btn.png"));

    ASSERT_EQ(RunCommand(Restool() + " extract " + Quote(tmp / "p.dat") + " " + Quote(tmp / "out") +
                         " -p s3cret"),
              0);
    ExpectSameFolder(tmp / "out", files);

    // Both a wrong password and no password must make extraction fail with a non-zero status.
    EXPECT_NE(RunCommand(Restool() + " extract " + Quote(tmp / "p.dat") + " " + Quote(tmp / "bad") +
                         " -p wrong"),
              0);
    EXPECT_NE(
        RunCommand(Restool() + " extract " + Quote(tmp / "p.dat") + " " + Quote(tmp / "none")), 0);
}

TEST(Restool, TheEnginesPackReaderReadsWhatRestoolWrites) {
    // Each password is a C string; *password is false only for the empty one, which packs without
    // encryption.
    for (const char* password : {"", "s3cret"}) {
        SCOPED_TRACE(*password ? "with password" : "plain");
        TempFolder tmp;
        const auto files = SampleFiles();
        WriteFolder(tmp / "in", files);
        const std::string p = *password ? std::string(" -p ") + password : "";
        ASSERT_EQ(
            RunCommand(Restool() + " pack " + Quote(tmp / "in") + " " + Quote(tmp / "r.dat") + p),
            0);
        auto pack = engine::ResourcePack::Open("r.dat", tmp / "r.dat", password, true);
        ASSERT_TRUE(pack);
        // The engine looks entries up by PackKey of the GBK name, so each UTF-8 sample name is
        // converted first.
        for (const auto& [name, data] : files) {
            std::string bytes;
            EXPECT_EQ(pack->ReadEntry(PackKey(platform::Utf8ToGbk(name)), &bytes),
                      engine::ResourcePack::ReadResult::kRead)
                << name;
            EXPECT_EQ(bytes, data) << name;
        }
    }
}

TEST(Restool, ReadsPacksMadeByInfoZip) {
    for (const char* password : {"", "pw"}) {
        SCOPED_TRACE(*password ? "with password" : "plain");
        TempFolder tmp;
        std::map<std::string, std::string> files = SampleFiles();
        files.erase("中文/按钮.qim"); // Info-ZIP would store this name as UTF-8, not GBK
        files["stored.txt"] = "x";
        WriteFolder(tmp / "in", files);
        const std::string pw = *password ? std::string(" -P ") + password : "";
        // -r recurses, -q silences and -X leaves out extra file attributes; zip -r also records
        // folders such as images/, so the equality below needs ReadPack to return no file for
        // them.
        ASSERT_EQ(RunCommand("cd " + Quote(tmp / "in") + " && zip -q -r -X" + pw + " ../z.zip ."),
                  0);
        std::vector<PackFile> read;
        ASSERT_EQ(ReadPack(tmp / "z.zip", password, read), "");
        std::map<std::string, std::string> got;
        for (auto& f : read) {
            got[f.name] = f.data;
        }
        EXPECT_EQ(got, files);
        const std::string p = *password ? std::string(" -p ") + password : "";
        ASSERT_EQ(RunCommand(Restool() + " extract " + Quote(tmp / "z.zip") + " " +
                             Quote(tmp / "out") + p),
                  0);
        ExpectSameFolder(tmp / "out", files);
    }
}

TEST(Restool, ExtractRefusesNamesThatLeaveTheFolder) {
    // Each refused name gives an empty string: parent steps, an absolute path, a UNC-style path
    // with backslashes and a drive-letter prefix.
    EXPECT_EQ(SafeRelativePath("../evil"), "");
    EXPECT_EQ(SafeRelativePath("a/../../evil"), "");
    EXPECT_EQ(SafeRelativePath("/etc/x"), "");
    EXPECT_EQ(SafeRelativePath("\\\\server\\x"), "");
    EXPECT_EQ(SafeRelativePath("C:evil"), "");
    // Backslashes count as separators and "." parts are dropped.
    EXPECT_EQ(SafeRelativePath("a\\.\\b.png"), "a/b.png");
    // A GBK trail byte 0x5C is part of its character, not a separator.
    const std::string gbk_with_5c = "\x95\x5c.png"; // one double-byte character
    EXPECT_EQ(SafeRelativePath(gbk_with_5c), platform::GbkToUtf8(gbk_with_5c));

    TempFolder tmp;
    ASSERT_EQ(WritePack(tmp / "evil.dat", {{"../evil.txt", "x"}, {"good.txt", "y"}}, ""), "");
    std::vector<std::string> errors = ExtractPack(tmp / "evil.dat", "", tmp / "out");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(fs::exists(tmp / "evil.txt"));
    EXPECT_EQ(platform::ReadWholeFile(tmp / "out/good.txt"), "y");
    // The command line fails when any entry was refused.
    EXPECT_NE(
        RunCommand(Restool() + " extract " + Quote(tmp / "evil.dat") + " " + Quote(tmp / "o2")), 0);
}

TEST(Restool, DamagedArchivesAreErrorsNotCrashes) {
    TempFolder tmp;
    const auto files = SampleFiles();
    WriteFolder(tmp / "in", files);
    std::vector<PackFile> collected;
    ASSERT_EQ(CollectFolder(tmp / "in", collected), "");
    ASSERT_EQ(WritePack(tmp / "p.dat", collected, ""), "");
    std::string bytes = *platform::ReadWholeFile(tmp / "p.dat");

    std::string flipped = bytes;
    // find returns the first occurrence, the local header's name, since local headers come before
    // the central directory; the name is 14 bytes, so btn + 20 lands 6 bytes into that entry's
    // stored data, and the flip must be caught by decompression or the CRC check.
    const std::size_t btn = bytes.find("images/Btn.png"); // local header name, data after it
    ASSERT_NE(btn, std::string::npos);
    flipped[btn + 20] ^= 0x55;
    Write(tmp / "flipped.dat", flipped);
    std::vector<PackFile> read;
    EXPECT_NE(ReadPack(tmp / "flipped.dat", "", read), "");

    // Keeping half the file drops the central directory at the archive's end.
    Write(tmp / "short.dat", bytes.substr(0, bytes.size() / 2));
    read.clear();
    EXPECT_NE(ReadPack(tmp / "short.dat", "", read), "");
    // A plain text file and a missing source folder must both give non-zero exit statuses.
    Write(tmp / "text.dat", "not a zip");
    EXPECT_NE(RunCommand(Restool() + " list " + Quote(tmp / "text.dat")), 0);
    EXPECT_NE(
        RunCommand(Restool() + " pack " + Quote(tmp / "missing") + " " + Quote(tmp / "x.dat")), 0);
}

// The stub decoder accepts only the bytes "good"; the pack names mix case and use a backslash, so
// file names must be matched as the engine matches them.
TEST(Restool, DescriptionCheckFindsMissingDuplicateIllegalAndUndecodable) {
    const std::vector<PackFile> pack = {
        {"Images/Btn.png", "good"}, {"images\\bad.png", "bad"}, {"anim/a.xml", "<x/>"}};
    DescriptionCheck check;
    check.decode_texture = [](const std::string& bytes) {
        return bytes == "good" ? std::string() : std::string("not an image");
    };
    struct Case {
        const char* xml;
        std::vector<std::string> expected_fragments;
    };
    // Each case lists the fragments its problems must contain, in order; an empty list means no
    // problem. The first case also shows that attribute names match regardless of case and that a
    // texture and an animation may share a resname.
    const std::vector<Case> cases = {
        {R"(<resources name="Skin"><texture filename="IMAGES\BTN.PNG" resname="Btn"/>
            <Animation FileName="anim/a.xml" ResName="Btn"/></resources>)",
         {}},
        {R"(<resources><texture filename="images/missing.png" resname="M"/></resources>)",
         {"not in the pack"}},
        {R"(<resources name="S"><texture filename="images/Btn.png" resname="A"/>
            <texture filename="images/Btn.png" resname="A"/></resources>)",
         {"duplicate name \"S.A\""}},
        {R"(<resources name="S"><texture filename="images/bad.png" resname="B"/></resources>)",
         {"does not decode: not an image"}},
        {R"(<resources name="S"><texture filename="images/Btn.png" resname="a.b"/></resources>)",
         {"contains"}},
        {R"(<resources name="S.T"></resources>)", {"name space"}},
        {R"(<resources name="S"><texture filename="images/Btn.png"/></resources>)", {"lacks"}},
        {R"(<resource/>)", {"first element"}},
        {R"(<resources>)", {"does not parse"}},
        // Two name spaces: the same name in each is no duplicate.
        {R"(<resources name="A"><texture filename="images/Btn.png" resname="X"/></resources>
            <resources name="B"><texture filename="images/Btn.png" resname="X"/></resources>)",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        std::vector<std::string> problems = CheckDescription(c.xml, pack, check);
        ASSERT_EQ(problems.size(), c.expected_fragments.size());
        for (std::size_t i = 0; i < problems.size(); ++i) {
            EXPECT_NE(problems[i].find(c.expected_fragments[i]), std::string::npos) << problems[i];
        }
    }
}

// resx.xml is found in the pack despite the different case, while broken.xml is read from disk; a
// description with problems or none to be found exits with 1, an unknown command with 2.
TEST(Restool, CheckCommandReadsTheDescriptionFromThePack) {
    TempFolder tmp;
    Write(tmp / "in/ResX.xml",
          R"(<resources name="X"><stream filename="a.ogg" resname="Music"/></resources>)");
    Write(tmp / "in/a.ogg", "ogg");
    ASSERT_EQ(RunCommand(Restool() + " pack " + Quote(tmp / "in") + " " + Quote(tmp / "x.dat")), 0);
    EXPECT_EQ(RunCommand(Restool() + " check " + Quote(tmp / "x.dat") + " resx.xml"), 0);
    Write(tmp / "broken.xml",
          R"(<resources name="X"><stream filename="b.ogg" resname="Music"/></resources>)");
    EXPECT_EQ(
        RunCommand(Restool() + " check " + Quote(tmp / "x.dat") + " " + Quote(tmp / "broken.xml")),
        1);
    EXPECT_EQ(RunCommand(Restool() + " check " + Quote(tmp / "x.dat") + " nothing.xml"), 1);
    EXPECT_EQ(RunCommand(Restool() + " bogus"), 2);
}

// Null when the file cannot be read or the engine cannot decode it.
std::unique_ptr<engine::Texture> DecodeFile(const std::string& path) {
    auto bytes = platform::ReadWholeFile(path);
    if (!bytes) {
        return nullptr;
    }
    return engine::LoadTexture(
        engine::ByteSpan(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
}

void ExpectSamePixels(const engine::Texture& a, const engine::Texture& b) {
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    // Every differing pixel is counted rather than stopping at the first, so one assertion reports
    // the whole mismatch.
    int differing = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            differing += a.At(x, y) != b.At(x, y);
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST(Restool, RawAndPngConversionsKeepEveryPixelAndAlpha) {
    TempFolder tmp;
    // The top byte, checked as alpha below, is x * 19 (0 to 228); the bytes under it hold x * 20,
    // y * 30 and 0x5a. At x = 0 alpha is 0 while other bytes are not, so colour must survive full
    // transparency; at x = 12, y = 6 the bytes are 228, 240, 180, 0x5a.
    auto texture = engine::Texture::Create(13, 7);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 13; ++x) {
            // Straight (not premultiplied) colours with every kind of alpha.
            texture->Row(y)[x] = (static_cast<std::uint32_t>(x * 19) << 24) |
                                 static_cast<std::uint32_t>(x * 20) << 16 |
                                 static_cast<std::uint32_t>(y * 30) << 8 | 0x5a;
        }
    }
    const auto raw = engine::EncodeRawTexture(*texture);
    Write(tmp / "t.qim", std::string(raw.begin(), raw.end()));
    // The raw file goes to PNG and back to raw; both results must match the source pixel for
    // pixel.
    ASSERT_EQ(RunCommand(Restool() + " topng " + Quote(tmp / "t.qim") + " " + Quote(tmp / "t.png")),
              0);
    ASSERT_EQ(RunCommand(Restool() + " toraw " + Quote(tmp / "t.png") + " " + Quote(tmp / "u.qim")),
              0);
    auto from_png = DecodeFile(tmp / "t.png");
    auto back = DecodeFile(tmp / "u.qim");
    ASSERT_TRUE(from_png && back);
    ExpectSamePixels(*texture, *from_png);
    ExpectSamePixels(*texture, *back);

    // A PNG written by another program.
    Write(tmp / "c.svg",
          R"(<svg xmlns="http://www.w3.org/2000/svg" width="9" height="5">)"
          R"(<rect x="2" y="1" width="5" height="3" fill="#3a7bd5" opacity="0.5"/></svg>)");
    // The SVG is 9 by 5 with a half-opaque rectangle over x 2 to 6 and y 1 to 3, so (0, 0) stays
    // fully transparent and (4, 2) has some alpha, as checked below.
    ASSERT_EQ(RunCommand("rsvg-convert -o " + Quote(tmp / "c.png") + " " + Quote(tmp / "c.svg")),
              0);
    ASSERT_EQ(RunCommand(Restool() + " toraw " + Quote(tmp / "c.png") + " " + Quote(tmp / "c.qim")),
              0);
    auto original = DecodeFile(tmp / "c.png");
    auto converted = DecodeFile(tmp / "c.qim");
    ASSERT_TRUE(original && converted);
    ExpectSamePixels(*original, *converted);
    EXPECT_EQ(original->At(0, 0) >> 24, 0u);
    EXPECT_NE(original->At(4, 2) >> 24, 0u);

    Write(tmp / "junk.png", "\x89PNG\r\n\x1a\njunk");
    // A file the engine cannot decode makes toraw exit with 1.
    EXPECT_EQ(
        RunCommand(Restool() + " toraw " + Quote(tmp / "junk.png") + " " + Quote(tmp / "j.qim")),
        1);
    // Both damaged and unrecognised bytes give a reason; the raw encoding of a real texture gives
    // none.
    EXPECT_NE(TextureDecodeError("\x89PNG\r\n\x1a\njunk"), "");
    EXPECT_NE(TextureDecodeError("plain text"), "");
    EXPECT_EQ(TextureDecodeError(std::string(raw.begin(), raw.end())), "");
}

} // namespace
} // namespace restool
