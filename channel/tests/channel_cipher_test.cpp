/*
 * Checks ChannelCipher against fixed plaintext and ciphertext tables, the sealed frame
 * PayloadWriter produces with it, and how key and IV text is parsed and loaded from settings
 * files. Hex turns table text into bytes, and KeysOf builds ChannelKeys through ParseChannelKeys.
 * The LobbyIniKeys fixture gives each settings test its own temporary file. The cipher tests show
 * that every Encipher or Decipher call starts again from the IV, so one cipher object serves
 * message after message with no state carried between them.
 */
#include "channel/channel_cipher.h"
#include "channel/payload_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using channel::ChannelCipher;
using channel::ChannelKeys;
using Bytes = std::vector<std::uint8_t>;

// Reads the text two characters at a time as one hex byte, so an odd trailing character is
// dropped: "abc" gives the single byte 0xAB.
Bytes Hex(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

ChannelKeys KeysOf(const std::string& key_hex, const std::string& iv_hex) {
    auto keys = channel::ParseChannelKeys(key_hex, iv_hex);
    EXPECT_TRUE(keys.has_value());
    return *keys;
}

// NIST SP 800-38A, F.3.13 to F.3.18: CFB128 with AES-128, -192 and -256.
const std::string kIv = "000102030405060708090a0b0c0d0e0f";
// The four plaintext blocks are shared by every row of kKnownAnswers. Only the key changes between
// rows, so each row's cipher text is also 64 bytes (128 hex characters).
const std::string kPlain = "6bc1bee22e409f96e93d7e117393172a"
                           "ae2d8a571e03ac9c9eb76fac45af8e51"
                           "30c81c46a35ce411e5fbc1191a0a52ef"
                           "f69f2445df4f9b17ad2b417be66c3710";
struct KnownAnswer {
    const char* name;
    std::string key;
    std::string cipher;
};
// Rows hold 16-, 24- and 32-byte keys (32, 48 and 64 hex characters), the lengths SetKey accepts
// in the tests below. kKnownAnswers[2] is the 32-byte row.
const KnownAnswer kKnownAnswers[] = {
    {"F.3.13/14 AES-128", "2b7e151628aed2a6abf7158809cf4f3c",
     "3b3fd92eb72dad20333449f8e83cfb4a"
     "c8a64537a0b3a93fcde3cdad9f1ce58b"
     "26751f67a3cbb140b1808cf187a4f4df"
     "c04b05357c5d1c0eeac4c66f9ff7f2e6"},
    {"F.3.15/16 AES-192", "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
     "cdc80d6fddf18cab34c25909c99a4174"
     "67ce7f7f81173621961a2b70171d3d7a"
     "2e1e8a1dd59b88b1c8e60fed1efac4c9"
     "c05f9f9ca9834fa042ae8fba584b09ff"},
    {"F.3.17/18 AES-256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "dc7e84bfda79164b7ecd8486985d3860"
     "39ffed143b28b1c832113c6331e5407b"
     "df10132415e54b92a13ed0a8267ae2f9"
     "75a385741ab9cef82031623d55b1e471"},
};

// Each row is given as the cipher's construction keys, and a round trip must restore the plaintext
// exactly.
TEST(ChannelCipher, KnownAnswersAsDefaultKey) {
    for (const KnownAnswer& kat : kKnownAnswers) {
        ChannelCipher cipher(KeysOf(kat.key, kIv));
        Bytes data = Hex(kPlain);
        cipher.Encipher(data);
        EXPECT_EQ(data, Hex(kat.cipher)) << kat.name << " encipher";
        cipher.Decipher(data);
        EXPECT_EQ(data, Hex(kPlain)) << kat.name << " decipher";
    }
}

// Starts from the 32-byte key, then switches with SetKey to each row in turn, down to 16 bytes.
// This shows that a key of any accepted length replaces the construction key. KeyLength reports
// bytes, half the length of the hex text.
TEST(ChannelCipher, KnownAnswersAsConnectionKeyAndPartialBlocks) {
    ChannelCipher cipher(KeysOf(kKnownAnswers[2].key, kIv));
    for (const KnownAnswer& kat : kKnownAnswers) {
        ASSERT_TRUE(cipher.SetKey(Hex(kat.key)));
        EXPECT_EQ(cipher.KeyLength(), kat.key.size() / 2);
        // A payload that ends inside a block is a prefix of the stream.
        Bytes data = Hex(kPlain.substr(0, 2 * 37));
        cipher.Encipher(data);
        EXPECT_EQ(data, Hex(kat.cipher.substr(0, 2 * 37))) << kat.name;
        cipher.Decipher(data);
        EXPECT_EQ(data, Hex(kPlain.substr(0, 2 * 37))) << kat.name;
    }
}

// The same plaintext enciphered three times gives the same cipher text each time, so no feedback
// state carries from one call into the next.
TEST(ChannelCipher, EveryMessageRestartsFromTheIv) {
    ChannelCipher cipher(KeysOf(kKnownAnswers[0].key, kIv));
    const Bytes expected = Hex(kKnownAnswers[0].cipher);
    for (int message = 0; message < 3; ++message) {
        Bytes data = Hex(kPlain);
        cipher.Encipher(data);
        EXPECT_EQ(data, expected) << "message " << message;
    }
    // Deciphering a message leaves no trace in the next encipherment either.
    Bytes other = Hex(kPlain.substr(0, 10));
    cipher.Decipher(other);
    Bytes data = Hex(kPlain);
    cipher.Encipher(data);
    EXPECT_EQ(data, expected);
}

// SetKey refuses 0 and the lengths just either side of 16 and 32, returning false and keeping the
// 32-byte key set before. Encipherment afterwards still matches row 2.
TEST(ChannelCipher, KeyOfAnyOtherLengthLeavesTheKeyInForce) {
    ChannelCipher cipher(KeysOf(kKnownAnswers[0].key, kIv));
    ASSERT_TRUE(cipher.SetKey(Hex(kKnownAnswers[2].key)));
    for (std::size_t bad : {0u, 1u, 15u, 17u, 31u, 33u}) {
        EXPECT_FALSE(cipher.SetKey(Bytes(bad, 0x11))) << bad;
    }
    Bytes data = Hex(kPlain);
    cipher.Encipher(data);
    EXPECT_EQ(data, Hex(kKnownAnswers[2].cipher));

    // UseDefaultKey goes back to the key given at construction, row 0 here, not to the last key
    // that was set.
    cipher.UseDefaultKey();
    EXPECT_TRUE(cipher.UsesDefaultKey());
    data = Hex(kPlain);
    cipher.Encipher(data);
    EXPECT_EQ(data, Hex(kKnownAnswers[0].cipher));
}

// Seals 20 payload bytes under message id 12 with the 24-byte key.
TEST(ChannelCipher, SealedFrameCarriesAClearHeaderAndTheEncipheredPayload) {
    ChannelCipher cipher(KeysOf(kKnownAnswers[1].key, kIv));
    channel::PayloadWriter writer;
    writer.WriteBytes(Hex(kPlain.substr(0, 2 * 20)));
    const auto frame = writer.SealFrame(12, &cipher);
    // The header stays in clear: payload length 20, then id 12, each as two bytes low byte first.
    // The first 20 enciphered bytes follow, and they match the answer's prefix because each
    // message starts from the IV.
    Bytes expected = {20, 0, 12, 0};
    const Bytes body = Hex(kKnownAnswers[1].cipher.substr(0, 2 * 20));
    expected.insert(expected.end(), body.begin(), body.end());
    EXPECT_EQ(Bytes(frame.begin(), frame.end()), expected);
}

// Accepts 64, 48 or 32 hex digits in either case. It refuses 63 digits (odd), 40 (no key size), a
// non-hex character, an IV of 30 digits and empty text.
TEST(ChannelKeys, ParsingAcceptsOnlyWholeKeysAndIvs) {
    const std::string iv(32, 'a');
    EXPECT_TRUE(channel::ParseChannelKeys(std::string(64, 'F'), iv));
    // Surrounding blanks and a carriage return, as a line ending in CRLF would carry, are trimmed
    // before the length is checked.
    EXPECT_TRUE(channel::ParseChannelKeys(" " + std::string(32, '0') + "\r", iv));
    EXPECT_TRUE(channel::ParseChannelKeys(std::string(48, '1'), iv));
    EXPECT_FALSE(channel::ParseChannelKeys(std::string(63, '1'), iv));
    EXPECT_FALSE(channel::ParseChannelKeys(std::string(40, '1'), iv));
    EXPECT_FALSE(channel::ParseChannelKeys(std::string(62, '1') + "g1", iv));
    EXPECT_FALSE(channel::ParseChannelKeys(std::string(64, '1'), std::string(30, '1')));
    EXPECT_FALSE(channel::ParseChannelKeys("", ""));
}

} // namespace

namespace {

// Each test writes its own settings file under the gtest temporary directory, and TearDown removes
// it afterwards.
class LobbyIniKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        // The current test's name goes into the file name so that no two tests share a file.
        path_ = testing::TempDir() + "channel_keys_" +
                testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
    }
    void TearDown() override { std::remove(path_.c_str()); }
    // The temporary std::ofstream truncates the file on each call and closes it at the end of the
    // statement. A later Write therefore replaces the earlier text before LoadChannelKeys reads
    // it.
    void Write(const std::string& text) { std::ofstream(path_) << text; }
    std::string path_;
};

TEST_F(LobbyIniKeys, SettingsReplaceTheDefaults) {
    // The section name [channel], the key name "key" in lower case and the blanks around '=' are
    // still recognized, and the unrelated [CONFIG] section is passed over. The 32 'a' digits give
    // sixteen 0xAA bytes.
    Write("[CONFIG]\nAREAID=3\n[channel]\nkey = " + std::string(32, 'a') +
          "\nIV=" + std::string(32, '0') + "\n");
    channel::KeysSource source;
    const ChannelKeys keys = channel::LoadChannelKeys(path_, &source);
    EXPECT_EQ(source, channel::KeysSource::kSettings);
    EXPECT_EQ(keys.key, Bytes(16, 0xAA));
    EXPECT_EQ(Bytes(keys.iv.begin(), keys.iv.end()), Bytes(16, 0));
}

// Three settings files fall back to DefaultChannelKeys, and the reported source says why. No
// channel section gives kShippedDefaults; a section with bad values gives kInvalidSettings.
TEST_F(LobbyIniKeys, MissingOrBrokenSettingsGiveTheShippedValues) {
    const ChannelKeys& defaults = channel::DefaultChannelKeys();
    channel::KeysSource source;
    Write("[CONFIG]\nAREAID=3\n");
    EXPECT_EQ(channel::LoadChannelKeys(path_, &source).key, defaults.key);
    EXPECT_EQ(source, channel::KeysSource::kShippedDefaults);

    // 'z' is not a hex digit, so the key is refused even though the IV is valid.
    Write("[CHANNEL]\nKEY=" + std::string(64, 'z') + "\nIV=" + std::string(32, '0') + "\n");
    EXPECT_EQ(channel::LoadChannelKeys(path_, &source).key, defaults.key);
    EXPECT_EQ(source, channel::KeysSource::kInvalidSettings);

    // A valid key with no IV still counts as invalid settings, and the IV comes from the defaults.
    Write("[CHANNEL]\nKEY=" + std::string(64, 'a') + "\n");
    EXPECT_EQ(channel::LoadChannelKeys(path_, &source).iv, defaults.iv);
    EXPECT_EQ(source, channel::KeysSource::kInvalidSettings);
}

// The settings file in the source tree must parse cleanly and hold the same key and IV as the
// compiled defaults, so the two cannot drift apart unnoticed.
TEST_F(LobbyIniKeys, ShippedDefaultsFileReadsAsTheCompiledDefaults) {
    channel::KeysSource source;
    // LOBBY_SOURCE_DIR is a string-literal macro, joined to the relative path by literal
    // concatenation.
    const ChannelKeys keys =
        channel::LoadChannelKeys(LOBBY_SOURCE_DIR "/channel/channel_defaults.ini", &source);
    EXPECT_EQ(source, channel::KeysSource::kSettings);
    EXPECT_EQ(keys.key, channel::DefaultChannelKeys().key);
    EXPECT_EQ(keys.iv, channel::DefaultChannelKeys().iv);
}

} // namespace
