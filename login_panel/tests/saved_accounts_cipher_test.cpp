/*
 * Tests the saved accounts block cipher against vectors from an independent implementation, read
 * from a text file. Each vector checks that enciphering gives the expected bytes and that
 * deciphering restores the plain ones. It also checks that only the first sixteen key bytes matter
 * and that data which is not whole blocks is refused and left untouched.
 */
#include "login_panel/saved_accounts/saved_accounts_cipher.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace login_panel;

namespace {

// Reads two hex digits at a time; an odd last digit is dropped, and a non-hex pair makes std::stoi
// throw.
std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

struct Vector {
    std::string key;
    std::vector<uint8_t> plain;
    std::vector<uint8_t> enciphered;
};

// Vectors of the fixture script's own implementation of the cipher.
std::vector<Vector> ReadVectors() {
    std::ifstream file(LOBBY_TEST_DATA_DIR "/saved_accounts/cipher_vectors.txt");
    std::vector<Vector> vectors;
    std::string line;
    // Each line that is neither blank nor a '#' comment holds the key, plain and enciphered bytes
    // as three hex words.
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string key, plain, enciphered;
        fields >> key >> plain >> enciphered;
        std::vector<uint8_t> keyBytes = FromHex(key);
        vectors.push_back(
            {std::string(keyBytes.begin(), keyBytes.end()), FromHex(plain), FromHex(enciphered)});
    }
    return vectors;
}

} // namespace

TEST(SavedAccountsCipher, AgreesWithTheIndependentImplementationBothWays) {
    std::vector<Vector> vectors = ReadVectors();
    // Expecting exactly seven vectors makes a missing or unreadable vector file fail here instead
    // of passing with an empty loop.
    ASSERT_EQ(vectors.size(), 7u);
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.key);
        SavedAccountsCipher cipher(v.key);
        std::vector<uint8_t> data = v.plain;
        ASSERT_TRUE(cipher.Encipher(data));
        EXPECT_EQ(data, v.enciphered);
        ASSERT_TRUE(cipher.Decipher(data));
        EXPECT_EQ(data, v.plain);
    }
}

TEST(SavedAccountsCipher, OnlyTheFirstSixteenKeyBytesCount) {
    std::vector<uint8_t> a(16, 0x5A), b(16, 0x5A);
    SavedAccountsCipher("0123456789abcdefXYZ").Encipher(a);
    SavedAccountsCipher("0123456789abcdef-other").Encipher(b);
    // The two keys share their first sixteen bytes and differ only after them.
    EXPECT_EQ(a, b);
    std::vector<uint8_t> c(16, 0x5A);
    SavedAccountsCipher("0123456789abcdeF").Encipher(c);
    // Changing the sixteenth byte alone changes the output.
    EXPECT_NE(a, c);
}

TEST(SavedAccountsCipher, RefusesPartialBlocksAndLeavesThemAlone) {
    std::vector<uint8_t> data(12, 7);
    SavedAccountsCipher cipher("key");
    EXPECT_FALSE(cipher.Encipher(data));
    EXPECT_FALSE(cipher.Decipher(data));
    // Both calls fail and leave all 12 bytes as they were.
    EXPECT_EQ(data, std::vector<uint8_t>(12, 7));
}
