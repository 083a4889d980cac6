/*
 * Tests RegistryFile, which keeps registry default values in a file, keyed by a root name and a
 * key path.
 */
#include "platform/registry_file.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

namespace {

// Keys compare without regard to case or a trailing backslash, while a different root is a
// different key. A value keeps its spaces, backslashes and quotes exactly, and a second SetDefault
// replaces it.
TEST(RegistryFile, DefaultValuesRoundTripAndKeysMatchLoosely) {
    TempDir dir;
    platform::RegistryFile registry(dir / platform::RegistryFile::kFileName);
    const char* key = "CLSID\\{70D5BFE1-18AC-4425-93ED-6EF6D8F2A25F}\\InprocServer32\\";
    EXPECT_FALSE(registry.GetDefault("HKEY_CLASSES_ROOT", key));

    std::string value = " /opt/lobby/Video\\zqAudioDecoder.ax \"x\" ";
    ASSERT_TRUE(registry.SetDefault("HKEY_CLASSES_ROOT", key, value));
    EXPECT_EQ(registry.GetDefault("HKEY_CLASSES_ROOT", key), value);
    // Trailing separator and case do not change the key; another root is another key.
    EXPECT_EQ(registry.GetDefault("hkey_classes_root",
                                  "clsid\\{70d5bfe1-18ac-4425-93ed-6ef6d8f2a25f}\\InprocServer32"),
              value);
    EXPECT_FALSE(registry.GetDefault("HKEY_LOCAL_MACHINE", key));

    ASSERT_TRUE(registry.SetDefault("HKEY_CLASSES_ROOT", key, "second"));
    EXPECT_EQ(registry.GetDefault("HKEY_CLASSES_ROOT", key), "second");
    // A value with a line break is refused.
    EXPECT_FALSE(registry.SetDefault("HKEY_CLASSES_ROOT", key, "line\nbreak"));
}

} // namespace
