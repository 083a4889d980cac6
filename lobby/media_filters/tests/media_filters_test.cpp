// Media filter registration with stand-in filters in a scratch program folder.

#include "lobby/media_filters/media_filters.h"
#include "platform/registry_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace lobby::media_filters;

// The sub-key of table entry 0 after the split: without a trailing backslash.
const std::string kSinkKey = "CLSID\\{0F5D5373-1DFC-43A5-920E-B7C7672B52F8}\\InprocServer32";
// The sub-key of table entry 6: it keeps the table's trailing backslash.
const std::string kDecoderKey =
    "SOFTWARE\\Classes\\CLSID\\{45E88380-8326-4B45-8676-E798DC90729B}\\InprocServer32\\";

// Each test gets a fresh folder under the temp directory, named with the process id, holding an
// empty Video folder. program_ has a trailing slash, matching the paths RegisterMediaFilters
// builds.
class MediaFiltersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("media_filters_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "Video");
        program_ = folder_.string() + "/";
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Copies a built stub library, whose path comes from a build macro, into Video under the
    // filter's file name; copy_file throws if that file is already there.
    void Install(const char* stub, const char* file) {
        fs::copy_file(stub, folder_ / "Video" / file);
    }
    // Reads the log that the stub's DllRegisterServer appends to and keeps only file names. A
    // missing log gives an empty list.
    std::vector<std::string> Calls() {
        std::vector<std::string> calls;
        std::ifstream log(folder_ / "filter_calls.log");
        for (std::string line; std::getline(log, line);) {
            calls.push_back(fs::path(line).filename().string());
        }
        return calls;
    }
    // Reads the same Registry.ini that RegisterMediaFilters consults.
    std::optional<std::string> Registered(const char* root, const std::string& key) {
        return platform::RegistryFile(program_ + "Registry.ini").GetDefault(root, key);
    }

    fs::path folder_;
    std::string program_;
};

// Entry 0 has a HKEY_CLASSES_ROOT key and entry 6 a HKEY_LOCAL_MACHINE key; an unknown root falls
// back to HKEY_CLASSES_ROOT.
TEST(MediaFilterTable, KeysSplitIntoRootAndSubKey) {
    RegistryKey sink = SplitRegistryKey(kMediaFilters[0].key);
    EXPECT_EQ(sink.root, "HKEY_CLASSES_ROOT");
    EXPECT_EQ(sink.sub_key, kSinkKey);
    RegistryKey decoder = SplitRegistryKey(kMediaFilters[6].key);
    EXPECT_EQ(decoder.root, "HKEY_LOCAL_MACHINE");
    EXPECT_EQ(decoder.sub_key, kDecoderKey);
    EXPECT_EQ(SplitRegistryKey("HKEY_CURRENT_USER\\x").root, "HKEY_CLASSES_ROOT");
}

// Three files are installed and five are missing. The library without the export loads but has no
// DllRegisterServer.
TEST_F(MediaFiltersTest, UnregisteredFiltersRegisterThemselvesOnceMissingOnesAreSkipped) {
    Install(STUB_FILTER_SINK, "zqVideoSink.ax");
    Install(STUB_FILTER_DECODER, "zqVideoDecoder.ax");
    Install(STUB_FILTER_NO_EXPORT, "zqAudioSink.ax");
    std::vector<std::string> logged;
    // Recorded so that the check after the call can show the current folder was never changed.
    std::string cwd = fs::current_path();

    RegistrationReport first =
        RegisterMediaFilters(program_, [&](const std::string& line) { logged.push_back(line); });
    EXPECT_EQ(first.registered, 2);
    EXPECT_EQ(first.failed, 6); // five missing, one without the export
    EXPECT_EQ(Calls(), (std::vector<std::string>{"zqVideoSink.ax", "zqVideoDecoder.ax"}));
    EXPECT_EQ(Registered("HKEY_CLASSES_ROOT", kSinkKey), program_ + "Video/zqVideoSink.ax");
    EXPECT_EQ(Registered("HKEY_LOCAL_MACHINE", kDecoderKey), program_ + "Video/zqVideoDecoder.ax");
    EXPECT_EQ(logged.size(), 1u); // the filter without the export; missing ones are quiet
    EXPECT_EQ(fs::current_path().string(), cwd);

    // Registered copies are left alone on the next login.
    RegistrationReport second = RegisterMediaFilters(program_);
    EXPECT_EQ(second.already_registered, 2);
    EXPECT_EQ(second.registered, 0);
    EXPECT_EQ(Calls().size(), 2u);
}

// A key already set to another path does not count as registered, so our copy is loaded and
// overwrites it.
TEST_F(MediaFiltersTest, AKeyNamingAnotherCopyIsRegisteredAgainFromOurFolder) {
    Install(STUB_FILTER_SINK, "zqVideoSink.ax");
    platform::RegistryFile(program_ + "Registry.ini")
        .SetDefault("HKEY_CLASSES_ROOT", kSinkKey, "/elsewhere/Video/zqVideoSink.ax");
    EXPECT_EQ(RegisterMediaFilters(program_).registered, 1);
    EXPECT_EQ(Registered("HKEY_CLASSES_ROOT", kSinkKey), program_ + "Video/zqVideoSink.ax");
}

// With no files, all eight fail as missing, and the lookups alone leave no Registry.ini behind.
TEST_F(MediaFiltersTest, NoFiltersChangeNothing) {
    RegistrationReport report = RegisterMediaFilters(program_);
    EXPECT_EQ(report.failed, 8);
    EXPECT_FALSE(fs::exists(folder_ / "Registry.ini"));
}

} // namespace
