/*
 * Implements a DES block cipher over raw bytes, one bit per array element. The constructor
 * zero-pads the key to 16 bytes and builds one or two 16-round key schedules with MakeSchedule.
 * RunBlock converts a block to bits, applies the initial permutation, 16 rounds of RoundFunction
 * and a final swap and permutation, then packs the bits back. Encipher and Decipher walk whole
 * 8-byte blocks independently and chain single or triple passes over the schedules.
 */
#include "login_panel/saved_accounts/saved_accounts_cipher.h"

#include <algorithm>
#include <cstring>

namespace login_panel {
namespace {

// The tables of the published standard; entries name input bits counted from 1.
constexpr uint8_t kInitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10, 2,  60, 52, 44, 36, 28, 20, 12, 4,  62, 54, 46, 38, 30, 22,
    14, 6,  64, 56, 48, 40, 32, 24, 16, 8,  57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35,
    27, 19, 11, 3,  61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7};

constexpr uint8_t kFinalPermutation[64] = {
    40, 8,  48, 16, 56, 24, 64, 32, 39, 7,  47, 15, 55, 23, 63, 31, 38, 6,  46, 14, 54, 22,
    62, 30, 37, 5,  45, 13, 53, 21, 61, 29, 36, 4,  44, 12, 52, 20, 60, 28, 35, 3,  43, 11,
    51, 19, 59, 27, 34, 2,  42, 10, 50, 18, 58, 26, 33, 1,  41, 9,  49, 17, 57, 25};

// Expands 32 bits to 48 by repeating the edge bits of each 4-bit group; entries 32 and 1, and 4
// and 5, each appear twice.
constexpr uint8_t kExpansion[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                                    12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                                    22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};

// Reorders the 32 S-box output bits.
constexpr uint8_t kRoundPermutation[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23,
                                           26, 5, 18, 31, 10, 2,  8,  24, 14, 32, 27,
                                           3,  9, 19, 13, 30, 6,  22, 11, 4,  25};

// Selects 56 of the 64 key bits. No multiple of 8 appears in it, so with least-significant-first
// numbering the top bit of each key byte is ignored: entry 8 would be bit 7 of byte 0.
constexpr uint8_t kKeyChoice1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                     10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                     63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                     14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

// Picks the 48 round-key bits from the 56 rotated ones.
constexpr uint8_t kKeyChoice2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

// The shifts sum to 28, so after 16 rounds each half is back where it began.
constexpr uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Eight boxes, each with 4 rows of 16 four-bit values.
constexpr uint8_t kSBoxes[8][4][16] = {{{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
                                        {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
                                        {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
                                        {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
                                       {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
                                        {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
                                        {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
                                        {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
                                       {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
                                        {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
                                        {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
                                        {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
                                       {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
                                        {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
                                        {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
                                        {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
                                       {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
                                        {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
                                        {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
                                        {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
                                       {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
                                        {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
                                        {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
                                        {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
                                       {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
                                        {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
                                        {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
                                        {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
                                       {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
                                        {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
                                        {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
                                        {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}}};

// Bit i of a byte string is bit (i mod 8) of byte (i div 8): least significant first.
void BytesToBits(const uint8_t* bytes, uint8_t* bits, size_t count) {
    // Example: byte 0x01 gives bits[0] = 1 and bits[1..7] = 0.
    for (size_t i = 0; i < count; ++i) {
        bits[i] = (bytes[i / 8] >> (i % 8)) & 1;
    }
}

void BitsToBytes(const uint8_t* bits, uint8_t* bytes, size_t count) {
    // count / 8 bytes are cleared before the bits are OR-ed in, so count must be a multiple of 8.
    std::memset(bytes, 0, count / 8);
    for (size_t i = 0; i < count; ++i) {
        bytes[i / 8] = static_cast<uint8_t>(bytes[i / 8] | (bits[i] << (i % 8)));
    }
}

// Table entries count from 1: an entry of 58 takes in[57].
template <size_t N> void Permute(const uint8_t* in, const uint8_t (&table)[N], uint8_t* out) {
    for (size_t k = 0; k < N; ++k) {
        out[k] = in[table[k] - 1];
    }
}

void RotateLeft(uint8_t* half28, int count) {
    // Moves the first count elements to the end: rotating [a, b, c, …] by 1 gives [b, c, …, a].
    std::rotate(half28, half28 + count, half28 + 28);
}

// The round function: expand, mix in the round key, substitute, permute.
void RoundFunction(const uint8_t* right32, const uint8_t* roundKey48, uint8_t* out32) {
    uint8_t mixed[48];
    Permute(right32, kExpansion, mixed);
    for (size_t i = 0; i < 48; ++i) {
        mixed[i] ^= roundKey48[i];
    }
    uint8_t substituted[32];
    for (int box = 0; box < 8; ++box) {
        const uint8_t* six = mixed + 6 * box;
        // The row comes from the outer two of the six bits and the column from the inner four:
        // bits 1,0,1,1,0,1 give row 3 and column 6.
        int row = six[0] * 2 + six[5];
        int column = six[1] * 8 + six[2] * 4 + six[3] * 2 + six[4];
        uint8_t value = kSBoxes[box][row][column];
        for (int j = 0; j < 4; ++j) { // least significant bit first
            substituted[4 * box + j] = (value >> j) & 1;
        }
    }
    Permute(substituted, kRoundPermutation, out32);
}

} // namespace

SavedAccountsCipher::SavedAccountsCipher(std::string_view key) {
    // Shorter keys are zero-padded: a 5-byte key becomes the 5 bytes plus 3 zero bytes for the
    // first 8-byte DES key.
    uint8_t padded[16] = {};
    std::memcpy(padded, key.data(), std::min<size_t>(key.size(), sizeof padded));
    first_ = MakeSchedule(padded);
    // For a key of 9 to 16 bytes, bytes 8–15 form the second key, and bytes past 16 are ignored. A
    // 10-byte key gives bytes 8 and 9 followed by six zeros.
    triple_ = key.size() > 8;
    if (triple_) {
        second_ = MakeSchedule(padded + 8);
    }
}

SavedAccountsCipher::Schedule SavedAccountsCipher::MakeSchedule(const uint8_t* key8) {
    uint8_t keyBits[64];
    BytesToBits(key8, keyBits, 64);
    uint8_t halves[56];
    // The 56 bits form two 28-bit halves, at halves[0..27] and halves[28..55], which are rotated
    // separately.
    Permute(keyBits, kKeyChoice1, halves);
    Schedule schedule{};
    for (int round = 0; round < 16; ++round) {
        // halves persists across rounds, so each rotation adds to the earlier ones.
        RotateLeft(halves, kShifts[round]);
        RotateLeft(halves + 28, kShifts[round]);
        Permute(halves, kKeyChoice2, schedule[static_cast<size_t>(round)].data());
    }
    return schedule;
}

void SavedAccountsCipher::RunBlock(uint8_t* block, const Schedule& schedule, bool encipher) {
    uint8_t bits[64];
    BytesToBits(block, bits, 64);
    uint8_t state[64];
    Permute(bits, kInitialPermutation, state);
    uint8_t* left = state;
    uint8_t* right = state + 32;
    for (int round = 0; round < 16; ++round) {
        // Deciphering uses the same schedule in reverse, so round 0 takes key 15.
        const Bits48& key = schedule[static_cast<size_t>(encipher ? round : 15 - round)];
        uint8_t mixed[32];
        RoundFunction(right, key.data(), mixed);
        // Feistel step: the new right is the old left XOR f(old right), and the new left is the
        // old right.
        for (size_t i = 0; i < 32; ++i) {
            mixed[i] ^= left[i];
        }
        std::memcpy(left, right, 32);
        std::memcpy(right, mixed, 32);
    }
    uint8_t swapped[64]; // the halves are exchanged once more before the final permutation
    std::memcpy(swapped, right, 32);
    std::memcpy(swapped + 32, left, 32);
    // The bits array is reused for the output of the final permutation.
    Permute(swapped, kFinalPermutation, bits);
    BitsToBytes(bits, block, 64);
}

bool SavedAccountsCipher::Encipher(std::span<uint8_t> data) const {
    // The size is checked before any block is touched, so a failure leaves the data as it was; an
    // empty span passes and nothing is done.
    if (data.size() % kBlockSize != 0) {
        return false;
    }
    for (size_t at = 0; at < data.size(); at += kBlockSize) {
        uint8_t* block = data.data() + at;
        RunBlock(block, first_, true);
        if (triple_) {
            // Triple mode is encipher with the first key, decipher with the second, encipher with
            // the first; Decipher undoes these steps in the opposite order.
            RunBlock(block, second_, false);
            RunBlock(block, first_, true);
        }
    }
    return true;
}

bool SavedAccountsCipher::Decipher(std::span<uint8_t> data) const {
    if (data.size() % kBlockSize != 0) {
        return false;
    }
    for (size_t at = 0; at < data.size(); at += kBlockSize) {
        uint8_t* block = data.data() + at;
        RunBlock(block, first_, false);
        if (triple_) {
            RunBlock(block, second_, true);
            RunBlock(block, first_, false);
        }
    }
    return true;
}

} // namespace login_panel
