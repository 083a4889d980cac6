// The skin's sound descriptions: what is refused (with its line), the WAVE file's layout
// and the rendered notes' placement, ends and limits.
#include "skin/tones/tone_description.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

using skin_tones::ParseToneDescription;

// Each case must fail, and its error must begin with the given text. rfind(prefix, 0) == 0 tests
// only the start, so detail after the prefix is free.
TEST(ToneDescription, BadDescriptionsAreRefusedWithTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The rate comes first and only once. 4000 fails the rate check with the same message as a
    // fraction. A loudness of 0 or 1.5 is refused, while 1 is accepted in the next test.
    const Case cases[] = {
        {"", "the description has no notes"},
        {"rate 44100\n# only a comment\n", "the description has no notes"},
        {"note 440 0 100 0.5\n", "line 1: a note before the rate"},
        {"rate 44100\nrate 22050\nnote 440 0 100 0.5\n", "line 2: the rate comes once"},
        {"rate 8000\nnote 440 0 100 0.5\nrate 8000\n", "line 3: the rate comes once"},
        {"rate 44100.5\n", "line 1: rate takes a whole number"},
        {"rate 4000\n", "line 1: rate takes a whole number"},
        {"rate\n", "line 1: rate takes a whole number"},
        {"rate 44100\nnote 440 0 100\n", "line 2: note takes"},
        {"rate 44100\nnote 440 0 100 0.5 9\n", "line 2: note takes"},
        {"rate 44100\nnote 440x 0 100 0.5\n", "line 2: note takes"},
        {"rate 44100\nnote nan 0 100 0.5\n", "line 2: note takes"},
        {"rate 8000\nnote 2000 0 100 0.5\n", "line 2: the frequency"},
        {"rate 44100\nnote 0 0 100 0.5\n", "line 2: the frequency"},
        {"rate 44100\nnote 440 -1 100 0.5\n", "line 2: the start"},
        {"rate 44100\nnote 440 0 10 0.5\n", "line 2: the length"},
        {"rate 44100\nnote 440 9000 2000 0.5\n", "line 2: the length"},
        {"rate 44100\nnote 440 0 100 1.5\n", "line 2: the loudness"},
        {"rate 44100\nnote 440 0 100 0\n", "line 2: the loudness"},
        {"rate 44100\nbeep 440\n", "line 2: unknown statement \"beep\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseToneDescription(c.text, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
    }
}

TEST(ToneDescription, CommentsAndBlankLinesAreSkipped) {
    std::string error;
    // Covers a whole-line comment, a blank line, leading spaces and comments after a statement.
    const auto description = ParseToneDescription(
        "# a chime\n\n  rate 8000 # samples\nnote 440 10 100 0.5 # first\nnote 660 60 50 1\n",
        error);
    ASSERT_TRUE(description) << error;
    EXPECT_EQ(description->rate, 8000);
    ASSERT_EQ(description->notes.size(), 2u);
    // Only the second note is checked; its loudness of 1 shows that full loudness is allowed.
    EXPECT_EQ(description->notes[1].frequency, 660);
    EXPECT_EQ(description->notes[1].start_ms, 60);
    EXPECT_EQ(description->notes[1].length_ms, 50);
    EXPECT_EQ(description->notes[1].loudness, 1);
}

TEST(ToneDescription, TheWaveFileIsMono16BitPcm) {
    // The RIFF WAVE layout, field by field, for two samples at 8000 per second.
    const std::string expected{"RIFF\x28\x00\x00\x00"
                               "WAVEfmt \x10\x00\x00\x00"
                               "\x01\x00\x01\x00"
                               "\x40\x1f\x00\x00\x80\x3e\x00\x00"
                               "\x02\x00\x10\x00"
                               "data\x04\x00\x00\x00"
                               "\x02\x01\xfe\xff",
                               48};
    // Samples 0x0102 and -2 are written little-endian as 02 01 and fe ff. The rate 8000 is 0x1f40
    // and the byte rate 16000 is 0x3e80. The RIFF size 0x28 = 40 is the 48 bytes less the first 8.
    EXPECT_EQ(skin_tones::WaveFile({0x0102, -2}, 8000), expected);
}

// Returns the largest absolute sample in [from, to). Widening to int first lets std::abs handle
// -32768.
int Peak(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
    int peak = 0;
    for (std::size_t i = from; i < to; ++i) {
        peak = std::max(peak, std::abs(int(samples[i])));
    }
    return peak;
}

TEST(ToneDescription, NotesSoundInTheirSpanAndEndInSilence) {
    std::string error;
    // 8 samples a millisecond: the note spans samples 400 to 2000.
    const auto description = ParseToneDescription("rate 8000\nnote 500 50 200 0.5\n", error);
    ASSERT_TRUE(description) << error;
    const auto samples = skin_tones::RenderTones(*description);
    ASSERT_EQ(samples.size(), 2000u);
    EXPECT_EQ(Peak(samples, 0, 400), 0);
    const int loudest = Peak(samples, 400, 2000);
    // The peak lies above half of the note's 0.5 loudness and at most 0.5 of full scale.
    EXPECT_GT(loudest, 0.5 * 0.5 * 32767);
    EXPECT_LE(loudest, 0.5 * 32767);
    // No click: the note fades out rather than stopping mid-swing.
    EXPECT_LT(Peak(samples, 1995, 2000), 0.01 * 32767);
}

TEST(ToneDescription, OverlappingNotesAreLimitedToFullScale) {
    std::string error;
    // Two identical notes at full loudness sum to twice full scale, and the output must be clipped
    // to +/-32767.
    const auto description =
        ParseToneDescription("rate 8000\nnote 500 0 200 1\nnote 500 0 200 1\n", error);
    ASSERT_TRUE(description) << error;
    const auto samples = skin_tones::RenderTones(*description);
    ASSERT_FALSE(samples.empty());
    // The lowest sample is -32767, not -32768, so the limit is the same on both sides.
    EXPECT_EQ(*std::max_element(samples.begin(), samples.end()), 32767);
    EXPECT_EQ(*std::min_element(samples.begin(), samples.end()), -32767);
}

} // namespace
