/*
 * Feeds FrameAssembler a hand-written stream of three frames in three ways: whole, split at every
 * byte, and one byte at a time. Each way must yield the same frames in the same order. A frame is
 * a four-byte header (payload length, then message id, both low byte first) followed by the
 * payload. Next hands frames back one by one and reports kNeedMore, kFrame or kOversize.
 */
#include "channel/frame_assembler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using channel::FrameAssembler;
using channel::FrameView;
using Status = FrameAssembler::Status;
using Bytes = std::vector<std::uint8_t>;

struct Received {
    std::uint16_t id;
    Bytes payload;
    bool operator==(const Received&) const = default;
};

// Calls Next until it stops returning kFrame, copying each payload so that the collected frames
// own their bytes.
std::vector<Received> DrainAll(FrameAssembler& assembler) {
    std::vector<Received> frames;
    FrameView view;
    while (assembler.Next(view) == Status::kFrame) {
        frames.push_back({view.message_id, Bytes(view.payload.begin(), view.payload.end())});
    }
    return frames;
}

// Three frames written out by hand: (id 1, 4 bytes), (id 0x2A3B, empty), (id 10008, 3 bytes).
const Bytes kStream = {
    0x04, 0x00, 0x01, 0x00, 0xDE, 0xAD, 0xBE, 0xEF, //
    0x00, 0x00, 0x3B, 0x2A,                         //
    0x03, 0x00, 0x18, 0x27, 0x61, 0x62, 0x63,       //
};
// 0x3B, 0x2A read low byte first give 0x2A3B, and 0x18, 0x27 give 0x2718, which is 10008.
const std::vector<Received> kExpected = {
    {1, {0xDE, 0xAD, 0xBE, 0xEF}},
    {0x2A3B, {}},
    {10008, {0x61, 0x62, 0x63}},
};

TEST(FrameAssembler, CoalescedFramesComeOutInOrder) {
    FrameAssembler assembler;
    ASSERT_TRUE(assembler.Append(kStream));
    EXPECT_EQ(DrainAll(assembler), kExpected);
    EXPECT_EQ(assembler.BufferedBytes(), 0u);
}

// cut runs from 0 to the full size, so at the two ends either the first or the second Append is
// empty. Frames already whole before the cut must come out of the first drain.
TEST(FrameAssembler, StreamSplitAtEveryByteGivesTheSameFrames) {
    for (std::size_t cut = 0; cut <= kStream.size(); ++cut) {
        FrameAssembler assembler;
        assembler.Append(std::span(kStream).first(cut));
        std::vector<Received> frames = DrainAll(assembler);
        assembler.Append(std::span(kStream).subspan(cut));
        for (Received& r : DrainAll(assembler)) {
            frames.push_back(r);
        }
        EXPECT_EQ(frames, kExpected) << "cut at " << cut;
    }
}

TEST(FrameAssembler, StreamFedOneByteAtATime) {
    FrameAssembler assembler;
    std::vector<Received> frames;
    for (std::uint8_t byte : kStream) {
        assembler.Append(std::span(&byte, 1));
        for (Received& r : DrainAll(assembler)) {
            frames.push_back(r);
        }
    }
    EXPECT_EQ(frames, kExpected);
}

TEST(FrameAssembler, LargestPayloadIsAcceptedAndOneMoreEndsTheLink) {
    // 0x00, 0x40 is a length of 0x4000, which is 16384.
    Bytes largest = {0x00, 0x40, 0x07, 0x00}; // 16384 bytes, id 7
    largest.resize(4 + 16384, 0x5A);
    FrameAssembler assembler;
    assembler.Append(largest);
    FrameView view;
    ASSERT_EQ(assembler.Next(view), Status::kFrame);
    EXPECT_EQ(view.message_id, 7);
    EXPECT_EQ(view.payload.size(), 16384u);

    // 16385 is refused as soon as the header is in, before any payload arrives.
    const Bytes oversize_header = {0x01, 0x40, 0x07, 0x00};
    assembler.Append(oversize_header);
    EXPECT_EQ(assembler.Next(view), Status::kOversize);
    // Once oversize is reported, the assembler stays in that state: Append refuses more bytes and
    // Next repeats kOversize until Clear.
    EXPECT_FALSE(assembler.Append(kStream));
    EXPECT_EQ(assembler.Next(view), Status::kOversize);

    assembler.Clear();
    assembler.Append(kStream);
    EXPECT_EQ(DrainAll(assembler), kExpected);
}

// Three bytes leave the header incomplete. The next four complete it (length 4, id 1) but bring
// only three of the four payload bytes.
TEST(FrameAssembler, IncompleteHeaderOrPayloadWaits) {
    FrameAssembler assembler;
    FrameView view;
    assembler.Append(Bytes{0x04, 0x00, 0x01});
    EXPECT_EQ(assembler.Next(view), Status::kNeedMore);
    assembler.Append(Bytes{0x00, 0x01, 0x02, 0x03});
    EXPECT_EQ(assembler.Next(view), Status::kNeedMore);
    assembler.Append(Bytes{0x04});
    ASSERT_EQ(assembler.Next(view), Status::kFrame);
    EXPECT_EQ(Bytes(view.payload.begin(), view.payload.end()), (Bytes{1, 2, 3, 4}));
}

} // namespace
