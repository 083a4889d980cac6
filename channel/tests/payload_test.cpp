/*
 * Round-trips the PayloadReader and PayloadWriter field forms against bytes written out by hand.
 * The forms are little-endian integers of 8 to 64 bits, the PackedString length prefix in its
 * three forms, and NUL-terminated local fields. Both sides throw PayloadError on a field that does
 * not fit. The tests check that such a failure leaves the reader's position or the writer's
 * payload as it was, so the caller can drop the message at the throw.
 */
#include "channel/payload_reader.h"
#include "channel/payload_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using channel::PayloadError;
using channel::PayloadReader;
using channel::PayloadWriter;
using Bytes = std::vector<std::uint8_t>;

// The prefix of a PackedString of each length, written out by hand.
struct PackedCase {
    std::size_t length;
    Bytes prefix;
};
// Each case marks where a form starts or ends. 254 is the last one-byte length. 255 is the first
// to use 0xFF plus a two-byte length (0x00FF, low byte first). 65533 is the last of that form
// (0xFF, 0xFFFD). 65534 needs 0xFF, then 0xFFFF, then a four-byte length.
const PackedCase kPackedCases[] = {
    {0, {0x00}},
    {254, {0xFE}},
    {255, {0xFF, 0xFF, 0x00}},
    {65533, {0xFF, 0xFD, 0xFF}},
    {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
};

// Appends length letters cycling from a to z after the prefix, so the first and last characters
// show the text was read from the right place.
Bytes PackedBytes(const PackedCase& c) {
    Bytes bytes = c.prefix;
    for (std::size_t i = 0; i < c.length; ++i) {
        bytes.push_back(static_cast<std::uint8_t>('a' + i % 26));
    }
    return bytes;
}

TEST(PackedString, ReadsEachLengthForm) {
    for (const PackedCase& c : kPackedCases) {
        const Bytes bytes = PackedBytes(c);
        PayloadReader reader(bytes);
        // 100000 is a cap above every case, so only the prefix decides the length. AtEnd confirms
        // the reader consumed exactly the prefix plus the text.
        const std::string text = reader.ReadPackedString(100000);
        EXPECT_EQ(text.size(), c.length);
        EXPECT_TRUE(reader.AtEnd()) << c.length;
        if (c.length > 0) {
            EXPECT_EQ(text.front(), 'a');
            EXPECT_EQ(text.back(), static_cast<char>('a' + (c.length - 1) % 26));
        }
    }
}

TEST(PackedString, WriterUsesTheShortestForm) {
    for (const PackedCase& c : kPackedCases) {
        const Bytes expected = PackedBytes(c);
        // The capacity is raised above the largest case so that the test checks the choice of
        // prefix, not the bound.
        PayloadWriter writer(100000);
        writer.WritePackedString(
            std::string(expected.begin() + static_cast<long>(c.prefix.size()), expected.end()));
        const auto payload = writer.Payload();
        EXPECT_EQ(Bytes(payload.begin(), payload.end()), expected) << c.length;
    }
}

// Two cuts per case: one byte short of the text, and one byte short of the prefix. Both must throw
// kTruncated rather than return a shorter string.
TEST(PackedString, EveryCutShortTextAbandonsTheMessage) {
    for (const PackedCase& c : kPackedCases) {
        Bytes bytes = PackedBytes(c);
        // One byte short, and cut inside the prefix.
        for (std::size_t keep : {bytes.size() - 1, c.prefix.size() - 1}) {
            if (keep >= bytes.size()) {
                continue;
            }
            PayloadReader reader(std::span<const std::uint8_t>(bytes).first(keep));
            try {
                reader.ReadPackedString(100000);
                ADD_FAILURE() << "length " << c.length << " cut to " << keep << " was read";
            } catch (const PayloadError& e) {
                EXPECT_EQ(e.kind(), PayloadError::Kind::kTruncated);
            }
        }
    }
}

TEST(PackedString, TextOverItsLocalWidthIsRefusedAndFieldUntouched) {
    // Width 4 holds three bytes and the terminator.
    const Bytes fits = {0x03, 'a', 'b', 'c'};
    const Bytes too_long = {0x04, 'a', 'b', 'c', 'd'};
    char field[4] = {'x', 'x', 'x', 'x'};

    PayloadReader ok(fits);
    // The array overload takes the width from the array type, 4 here, and keeps one byte for the
    // terminator.
    ok.ReadPackedString(field);
    EXPECT_STREQ(field, "abc");

    char untouched[4] = {'x', 'x', 'x', 'x'};
    PayloadReader bad(too_long);
    try {
        bad.ReadPackedString(untouched);
        ADD_FAILURE() << "a 4-byte text went into a 4-byte field";
    } catch (const PayloadError& e) {
        EXPECT_EQ(e.kind(), PayloadError::Kind::kTextTooLong);
    }
    // A refused text leaves the field exactly as it was, with nothing partly written.
    EXPECT_EQ(std::string(untouched, 4), "xxxx");

    PayloadReader capped(too_long);
    // An explicit cap of 3 also refuses the four-byte text.
    EXPECT_THROW(capped.ReadPackedString(3), PayloadError);
}

// 0x34, 0x12 read as 0x1234, and 0xFE, 0xFF, 0xFF, 0xFF as -2, low byte first. A read that does
// not fit throws without moving the position, so ReadU8 still finds the last byte afterwards.
TEST(PayloadReader, ReadsLittleEndianFieldsAndRefusesToRunPastTheEnd) {
    const Bytes bytes = {0x7F, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x01};
    PayloadReader reader(bytes);
    EXPECT_EQ(reader.ReadU8(), 0x7F);
    EXPECT_EQ(reader.ReadU16(), 0x1234);
    EXPECT_EQ(reader.ReadI32(), -2);
    EXPECT_EQ(reader.Remaining(), 1u);
    EXPECT_THROW(reader.ReadU16(), PayloadError);
    EXPECT_THROW(reader.ReadU32(), PayloadError);
    EXPECT_EQ(reader.ReadU8(), 0x01);
    EXPECT_THROW(reader.ReadU8(), PayloadError);
    std::uint8_t sink[2];
    EXPECT_THROW(reader.ReadBytes(sink), PayloadError);
}

// 17 bytes hold two eight-byte fields and one spare byte. The third ReadU64 therefore fails with
// one byte left, and ReadU8 still gets that byte.
TEST(PayloadReader, ReadsSixtyFourBitFieldsLowByteFirst) {
    const Bytes bytes = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x08,
                         0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0xAA};
    PayloadReader reader(bytes);
    EXPECT_EQ(reader.ReadI64(), -2);
    EXPECT_EQ(reader.ReadU64(), 0x0102030405060708u);
    EXPECT_THROW(reader.ReadU64(), PayloadError);
    EXPECT_EQ(reader.ReadU8(), 0xAA);
}

TEST(PayloadWriter, WritesSixtyFourBitFieldsLowByteFirst) {
    // Capacity 12 leaves 4 bytes after the first eight-byte field, too few for a second one, and
    // the failed write adds nothing.
    PayloadWriter writer(12);
    writer.WriteI64(-2);
    EXPECT_THROW(writer.WriteU64(1), PayloadError);
    const Bytes expected = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Bytes(writer.Payload().begin(), writer.Payload().end()), expected);
}

// 1 + 2 + 4 bytes fill the capacity of 7 exactly, so the next single byte is refused.
TEST(PayloadWriter, WritesLittleEndianAndNeverPastItsCapacity) {
    PayloadWriter writer(7);
    writer.WriteU8(0x7F);
    writer.WriteU16(0x1234);
    writer.WriteI32(-2);
    const auto payload = writer.Payload();
    EXPECT_EQ(Bytes(payload.begin(), payload.end()),
              (Bytes{0x7F, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_THROW(writer.WriteU8(0), PayloadError);
    EXPECT_EQ(writer.PayloadSize(), 7u);

    PayloadWriter small(4);
    small.WriteU8(1);
    EXPECT_THROW(small.WritePackedString("abc"), PayloadError); // needs 4, 3 left
    EXPECT_EQ(small.PayloadSize(), 1u);
    // Every failed write leaves the size at 1.
    EXPECT_THROW(small.WriteU32(0), PayloadError);
    EXPECT_EQ(small.PayloadSize(), 1u);
}

// The first field stops at its NUL after two characters. The second has no NUL, so all 3 bytes of
// its width are written. Each field gets a one-byte length prefix.
TEST(PayloadWriter, PackedFieldStopsAtTheTerminatorOrTheWidth) {
    const char field[6] = {'a', 'b', 0, 'z', 'z', 'z'};
    const char full[3] = {'x', 'y', 'z'};
    PayloadWriter writer;
    writer.WritePackedField(field, sizeof field);
    writer.WritePackedField(full, sizeof full);
    const auto payload = writer.Payload();
    EXPECT_EQ(Bytes(payload.begin(), payload.end()), (Bytes{2, 'a', 'b', 3, 'x', 'y', 'z'}));
}

TEST(PayloadWriter, SealsAFrameWithItsHeaderAndNoMoreThanTheLargestPayload) {
    PayloadWriter writer;
    writer.WriteU16(0xBEEF);
    const auto frame = writer.SealFrame(10001, nullptr);
    // 10001 is 0x2711, written as 0x11, 0x27, after the length 2. The payload 0xBEEF follows as EF
    // BE, and the null cipher leaves it in clear.
    EXPECT_EQ(Bytes(frame.begin(), frame.end()), (Bytes{0x02, 0x00, 0x11, 0x27, 0xEF, 0xBE}));

    // 16384 bytes is the largest frame payload; one more is refused.
    PayloadWriter largest(20000);
    largest.WriteBytes(Bytes(16384, 0x5A));
    const auto sealed = largest.SealFrame(7, nullptr);
    ASSERT_EQ(sealed.size(), 4u + 16384);
    EXPECT_EQ(Bytes(sealed.begin(), sealed.begin() + 4), (Bytes{0x00, 0x40, 0x07, 0x00}));
    EXPECT_EQ(sealed.back(), 0x5A);

    PayloadWriter big(20000);
    big.WriteBytes(Bytes(16385, 0));
    EXPECT_THROW(big.SealFrame(1, nullptr), PayloadError);
}

} // namespace
