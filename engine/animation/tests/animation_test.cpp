/*
 * Checks the animation decoders and the player. A small byte writer builds packed animations field
 * by field. This lets the script and packed forms of one animation be compared frame by frame,
 * including a re-encode round trip, and lets truncated or oversized packed data be shown to be
 * refused. Table-driven cases run a player tick by tick against expected frame sequences and end
 * ticks, and compare its move budget with ElementPicture's. The last test registers a texture and
 * animations through AddResource and builds players from them.
 */
#include "engine/animation/animation_player.h"
#include "engine/resources/animation_decoder.h"
#include "engine/resources/resource_manager.h"
#include "engine/resources/texture_codecs.h"
#include "engine/ui/element_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace engine {
namespace {

// Packed animation bytes written field by field from the format table.
class Packed {
  public:
    // Writes little-endian, lowest byte first.
    Packed& U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(std::uint8_t(v >> (8 * i)));
        }
        return *this;
    }
    Packed& U8(std::uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    // A string is a 32-bit length followed by its bytes, with no terminator.
    Packed& Text(const std::string& s) {
        U32(std::uint32_t(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // Replaces any bytes written so far. After the fixed words come width, height, the clip flag
    // and the frame count.
    Packed& Header(std::int32_t w, std::int32_t h, std::int32_t clip, std::uint32_t count) {
        bytes = {0x89, 'A', 'N', 'I'};
        return U32(0x020502D2)
            .U32(1)
            .U32(56)
            .U32(std::uint32_t(w))
            .U32(std::uint32_t(h))
            .U32(std::uint32_t(clip))
            .U32(count);
    }
    // Field order of one frame record: keyword, texture name, a zero word, x, y, width, height, a
    // single alpha byte, offset x and y, delay, then the effect name.
    Packed& Frame(const std::string& keyword, const std::string& texture, std::int32_t x,
                  std::int32_t y, std::int32_t w, std::int32_t h, std::uint8_t alpha,
                  std::int32_t ox, std::int32_t oy, std::int32_t delay, const std::string& effect) {
        U32(0xDEADBEEF); // record length, not read
        Text(keyword).Text(texture).U32(0).U32(std::uint32_t(x)).U32(std::uint32_t(y));
        U32(std::uint32_t(w)).U32(std::uint32_t(h)).U8(alpha);
        U32(std::uint32_t(ox)).U32(std::uint32_t(oy)).U32(std::uint32_t(delay));
        return Text(effect);
    }
    std::vector<std::uint8_t> bytes;
};

// The frames mix spellings on purpose: element and attribute names in different case,
// texresname/texrange next to texture/bounds, sleep next to waittime, and a keyword with a dot.
const char kScript[] = R"(<?xml version="1.0"?>
<Animation size="40,30" CLIP="1">
  <aniframe keyword="open" texture="Btn" bounds="0,0,10,12" alpha="255" offset="1,-2" sleep="3"/>
  <AniFrame texresname="Skin.Back" texrange="10,0,10" alpha="128" waittime="5" effect="Click"/>
  <aniframe keyword="bad.word" texture="Btn" bounds="20,0,10,12" alpha="200" sleep="0" waittime="9"/>
</Animation>)";

// The packed twin of kScript as it should decode: the dotted keyword empty, the missing texrange
// height 0, and sleep 0 winning over waittime 9. Names stay unqualified here, so the decoder must
// qualify both forms the same way.
std::vector<std::uint8_t> SamePacked() {
    Packed p;
    p.Header(40, 30, 1, 3)
        .Frame("open", "Btn", 0, 0, 10, 12, 255, 1, -2, 3, "")
        .Frame("", "Skin.Back", 10, 0, 10, 0, 128, 0, 0, 5, "Click")
        .Frame("", "Btn", 20, 0, 10, 12, 200, 0, 0, 0, "");
    return p.bytes;
}

// Besides comparing frames, this checks that a name without a dot gets the PUBLIC. prefix while
// Skin.Back keeps its own.
TEST(AnimationDecoding, ScriptAndPackedFormGiveIdenticalFrames) {
    const auto script = DecodeAnimationScript("PUBLIC.Anim", kScript);
    const auto packed = DecodePackedAnimation("PUBLIC.Anim", SamePacked());
    ASSERT_NE(script, nullptr);
    ASSERT_NE(packed, nullptr);
    for (const AnimationData* a : {script.get(), packed.get()}) {
        EXPECT_EQ(a->Width(), 40);
        EXPECT_EQ(a->Height(), 30);
        EXPECT_TRUE(a->Clip());
        ASSERT_EQ(a->FrameCount(), 3);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(*script->GetFrameDefinition(i) == *packed->GetFrameDefinition(i)) << i;
    }
    const FrameDefinition& f0 = *script->GetFrameDefinition(0);
    EXPECT_STREQ(f0.texture_name, "PUBLIC.Btn");
    EXPECT_EQ(f0.offset_y, -2);
    EXPECT_EQ(f0.delay, 3);
    const FrameDefinition& f1 = *script->GetFrameDefinition(1);
    EXPECT_STREQ(f1.texture_name, "Skin.Back");
    EXPECT_STREQ(f1.effect_name, "PUBLIC.Click");
    EXPECT_EQ(f1.delay, 5);
    EXPECT_EQ(f1.height, 0);                                  // missing part of texrange
    EXPECT_STREQ(script->GetFrameDefinition(2)->keyword, ""); // '.' not allowed
    EXPECT_EQ(script->GetFrameDefinition(2)->delay, 0);       // sleep wins over waittime

    // The same bytes as the resource tools write them.
    const auto repacked = DecodePackedAnimation("PUBLIC.Anim", EncodePackedAnimation(*script));
    ASSERT_NE(repacked, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(*repacked->GetFrameDefinition(i) == *script->GetFrameDefinition(i));
    }
}

// FindKeyword and CountKeyword both start at an index, and a null keyword counts every frame.
// Example: for frames k, none, k, the next k from index 1 is frame 2, and null from 1 counts 2.
TEST(AnimationDecoding, QueriesOfAnimationData) {
    const auto a = DecodeAnimationScript("PUBLIC.A", R"(<animation>
        <aniframe keyword="k" texture="T" bounds="0,0,7,9"/><aniframe texture="T"/>
        <aniframe keyword="k" texture="T"/></animation>)");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Width(), 7); // undeclared size: the first frame's
    EXPECT_EQ(a->Height(), 9);
    EXPECT_EQ(a->FindKeyword("k", 0), 0);
    EXPECT_EQ(a->FindKeyword("k", 1), 2);
    EXPECT_EQ(a->FindKeyword("k", 3), -1);
    EXPECT_EQ(a->CountKeyword("k", 0), 2);
    EXPECT_EQ(a->CountKeyword(nullptr, 1), 2);
    EXPECT_EQ(a->CountKeyword(nullptr, 3), 0);
    EXPECT_EQ(a->GetFrameDefinition(3), nullptr);
    EXPECT_EQ(a->GetFrameDefinition(-1), nullptr);
}

// Each of these must decode to null: empty text, broken XML, a wrong root element, no frames, a
// frame without a texture, or a frame with an empty one.
TEST(AnimationDecoding, BadScriptsGiveNothing) {
    const char* scripts[] = {
        "",
        "<animation size='1,1'>",                              // does not parse
        "<resources><aniframe texture='T'/></resources>",      // wrong first element
        "<animation size='4,4'></animation>",                  // no frames
        "<animation><aniframe bounds='0,0,1,1'/></animation>", // frame without texture
        "<animation><aniframe texture=''/></animation>",
    };
    for (const char* script : scripts) {
        EXPECT_EQ(DecodeAnimationScript("PUBLIC.X", script), nullptr) << script;
    }
    const std::string longName(60, 'n'); // PUBLIC. + 60 bytes does not fit 63
    EXPECT_EQ(DecodeAnimationScript("PUBLIC.X", "<animation><aniframe texture='" + longName +
                                                    "'/></animation>"),
              nullptr);
}

TEST(AnimationDecoding, MalformedPackedDataIsRefused) {
    const std::vector<std::uint8_t> good = SamePacked();
    // Every truncation fails cleanly.
    for (std::size_t n = 0; n < good.size(); ++n) {
        EXPECT_EQ(DecodePackedAnimation("PUBLIC.X", {good.data(), n}), nullptr) << n;
    }

    Packed longKeyword;
    longKeyword.Header(1, 1, 0, 1).Frame(std::string(64, 'k'), "T", 0, 0, 1, 1, 1, 0, 0, 0, "");
    Packed longTexture; // 63 bytes fit the field, but not once qualified
    longTexture.Header(1, 1, 0, 1).Frame("", std::string(63, 't'), 0, 0, 1, 1, 1, 0, 0, 0, "");
    // A frame count with its top bit set, far above the one frame that follows, must be refused.
    Packed hugeCount;
    hugeCount.Header(1, 1, 0, 0x80000000u).Frame("", "T", 0, 0, 1, 1, 1, 0, 0, 0, "");
    Packed zeroCount;
    zeroCount.Header(1, 1, 0, 0);
    Packed hugeLength;
    // A zero record length followed by a huge keyword length must be refused rather than read past
    // the data.
    hugeLength.Header(1, 1, 0, 1).U32(0).U32(0xFFFFFFF0u);
    Packed badMagic = longKeyword;
    badMagic.bytes[1] = 'B';
    for (const Packed* p :
         {&longKeyword, &longTexture, &hugeCount, &zeroCount, &hugeLength, &badMagic}) {
        EXPECT_EQ(DecodePackedAnimation("PUBLIC.X", p->bytes), nullptr);
    }

    // The limits seen from the other side: a 63-byte keyword and a 63-byte name that already
    // carries its own prefix must decode.
    Packed fits;
    fits.Header(1, 1, 0, 1)
        .Frame(std::string(63, 'k'), "Skin." + std::string(58, 't'), 0, 0, 1, 1, 1, 0, 0, 0, "");
    EXPECT_NE(DecodePackedAnimation("PUBLIC.X", fits.bytes), nullptr);
}

// All test frames share one static 4×4 texture; x carries the frame's index so the frames differ.
std::vector<PlayerFrame> Frames(int count, int delay) {
    static const auto texture = Texture::Create(4, 4);
    std::vector<PlayerFrame> frames;
    for (int i = 0; i < count; ++i) {
        frames.push_back({texture.get(), i, 0, 1, 1, 255, 0, 0, delay, nullptr});
    }
    return frames;
}

// The frame index after each tick, and the tick at which the player reported its end.
std::pair<std::vector<int>, int> Play(int frames, int delay, int repeat, int step, int ticks) {
    AnimationPlayer player;
    for (const PlayerFrame& f : Frames(frames, delay)) {
        player.AddFrame(f);
    }
    // Starts at frame 0 with force, so the first frame's delay is loaded before the mode is set.
    player.SetFrame(0, true, true);
    player.SetPlayMode(repeat, step, true);
    std::vector<int> seen;
    int ended = -1;
    for (int tick = 1; tick <= ticks; ++tick) {
        if (player.Advance(true) && ended < 0) {
            ended = tick;
        }
        seen.push_back(player.CurrentIndex());
    }
    return {seen, ended};
}

// Worked case: 4 frames with step 2 give 4 / 2 = 2 moves. Tick 1 moves to frame 2, and tick 2
// spends the last move and reports the end, leaving frame 2 shown.
TEST(AnimationPlayer, TicksFollowDelayStepAndRepeat) {
    struct Case {
        int frames, delay, repeat, step, ticks;
        std::vector<int> expected;
        int end_tick;
    };
    const Case cases[] = {
        {4, 0, 1, 1, 5, {1, 2, 3, 3, 3}, 4},              // once through, stops on the last
        {4, 3, 1, 1, 9, {0, 0, 0, 1, 1, 1, 1, 2, 2}, -1}, // delay 3: three ticks, then a move
        {3, 0, -1, 1, 7, {1, 2, 0, 1, 2, 0, 1}, -1},      // endless
        {4, 0, 1, -1, 5, {3, 2, 1, 1, 1}, 4},             // backwards
        {4, 0, 1, 2, 3, {2, 2, 2}, 2},                    // step 2: 4 / 2 moves, ends on frame 2
        {4, 0, 0, 1, 3, {0, 0, 0}, -1},                   // repeat 0 holds
        {4, 0, 3, 0, 3, {0, 0, 0}, -1},                   // step 0 holds instead of dividing
        {4, 0, 2, 1, 9, {1, 2, 3, 0, 1, 2, 3, 3, 3}, 8},
    };
    for (const Case& c : cases) {
        const auto [seen, ended] = Play(c.frames, c.delay, c.repeat, c.step, c.ticks);
        EXPECT_EQ(seen, c.expected) << c.repeat << "/" << c.step << "/" << c.delay;
        EXPECT_EQ(ended, c.end_tick) << c.repeat << "/" << c.step << "/" << c.delay;
    }
}

// Rounds times moves per round, for the player and for an element's picture alike: huge
// products saturate instead of overflowing, and no step size is too large to take.
TEST(AnimationPlayer, MovesOfAPlayModeSaturate) {
    // Example: the most negative step has a stride of 2^31, more than 4 frames, so 4 / stride is 0
    // and there are no moves. kMax rounds of 4 moves each saturate at kMax.
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        int frames, repeat, step, moves;
    };
    const Case cases[] = {
        {4, 3, 1, 12},
        {4, 3, -2, 6},
        {5, 2, 3, 2},
        {4, kMax, 1, kMax},
        {4, 1000000000, -1, kMax},
        {2, kMax, 2, kMax},
        {4, 2, kMin, 0},
        {4, 2, kMax, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames, " + std::to_string(c.repeat) + " x " +
                     std::to_string(c.step));
        AnimationPlayer player;
        for (const PlayerFrame& f : Frames(c.frames, 0)) {
            player.AddFrame(f);
        }
        player.SetPlayMode(c.repeat, c.step, true);
        EXPECT_EQ(player.RemainingMoves(), c.moves);
        ElementPicture picture;
        // ElementPicture gets the same frame count and mode, so both budgets must agree case by
        // case.
        picture.Reset(std::vector<PictureFrame>(std::size_t(c.frames)), 1, 1, false);
        picture.SetPlayMode(c.repeat, c.step, true);
        EXPECT_EQ(picture.RemainingMoves(), c.moves);
    }
}

// Before any frame is added, SetFrame returns the index unchanged and the current index stays 0.
// With 4 frames, -1 wraps to 3 and 5 to 1, and setting the same frame again marks a change only
// when forced.
TEST(AnimationPlayer, SetFrameWrapsAndMarksChanges) {
    AnimationPlayer player;
    EXPECT_EQ(player.SetFrame(2, true, false), 2); // no frames: nothing happens
    EXPECT_EQ(player.CurrentIndex(), 0);
    for (const PlayerFrame& f : Frames(4, 2)) {
        player.AddFrame(f);
    }
    EXPECT_EQ(player.SetFrame(-1, true, false), 3);
    EXPECT_TRUE(player.Changed());
    player.ClearChanged();
    EXPECT_EQ(player.SetFrame(5, true, false), 1);
    player.ClearChanged();
    player.SetFrame(1, true, false);
    EXPECT_FALSE(player.Changed());
    player.SetFrame(1, true, true);
    EXPECT_TRUE(player.Changed());
}

void AddTexture(const std::string& name, int w, int h) {
    auto texture = Texture::Create(std::uint32_t(w), std::uint32_t(h));
    const auto bytes = EncodeRawTexture(*texture);
    // ASSERT inside a void helper ends only this helper, not the calling test.
    ASSERT_EQ(AddResource(ResourceKind::Texture, name, bytes.data(), bytes.size()), 1);
}

// AnimTestMissing's second frame names a texture that does not exist, so building it must fail as
// a whole.
TEST(AnimationPlayer, BuildFramesFromResources) {
    AddTexture("AnimTestTex", 30, 12);
    const std::string script = R"(<animation>
        <aniframe texture="AnimTestTex" bounds="0,0,10,12" sleep="1"/>
        <aniframe texture="AnimTestTex" bounds="10,0,10,12" offset="2,3"/>
        <aniframe texture="AnimTestTex" bounds="20,0,8,6"/>
        <aniframe texture="AnimTestTex" bounds="20,6,8,6" alpha="9"/></animation>)";
    ASSERT_EQ(AddResource(ResourceKind::Animation, "AnimTest4", script.data(), script.size()), 1);
    const std::string missing = R"(<animation size="5,5">
        <aniframe texture="AnimTestTex"/><aniframe texture="NoSuchTexture"/></animation>)";
    ASSERT_EQ(
        AddResource(ResourceKind::Animation, "AnimTestMissing", missing.data(), missing.size()), 1);

    AnimationPlayer player;
    EXPECT_EQ(BuildAnimationFrames(player, "AnimTest4", 2, 0), 0); // 2 + 4 - 1 is not below 4
    EXPECT_EQ(BuildAnimationFrames(player, "AnimTest4", 4, 1), 0);
    EXPECT_EQ(BuildAnimationFrames(player, "AnimTest4", 0, 0), 1);
    EXPECT_EQ(player.FrameCount(), 4);
    EXPECT_EQ(player.Width(), 10); // no declared size: the first frame's
    // The PUBLIC.-qualified name finds the same resource. Frames 2 and 3 give width 8, taken from
    // frame 2's bounds.
    EXPECT_EQ(BuildAnimationFrames(player, "PUBLIC.AnimTest4", 2, 2), 1);
    ASSERT_EQ(player.FrameCount(), 2);
    EXPECT_EQ(player.Width(), 8);
    EXPECT_EQ(player.Frames()[1].alpha, 9);
    EXPECT_EQ(player.Frames()[0].texture, GetTexture("AnimTestTex"));
    EXPECT_EQ(BuildAnimationFrames(player, "AnimTestMissing", 0, 0), 0);
    EXPECT_EQ(BuildAnimationFrames(player, "NoSuchAnimation", 0, 0), 0);

    // Width and height 0 take the texture's own 30×12, with offset x 1 and offset y 2.
    EXPECT_EQ(BuildTextureFrame(player, "AnimTestTex", 0, 0, 0, 0, 1, 2, 200), 1);
    ASSERT_EQ(player.FrameCount(), 1);
    EXPECT_EQ(player.Width(), 30);
    EXPECT_EQ(player.Frames()[0].offset_y, 2);
    EXPECT_EQ(BuildTextureFrame(player, "NoSuchTexture", 0, 0, 0, 0, 0, 0, 255), 0);
}

} // namespace
} // namespace engine
