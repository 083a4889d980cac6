/*
 * Turns a line-based text description of notes into samples and then into a WAVE file.
 * ParseToneDescription strips '#' comments, reads each line's keyword and numbers through Numbers,
 * requires the rate before any note, and checks each note against that rate with CheckNote;
 * failures name their line through LineError. RenderTones sums every note, a sine plus a quieter
 * octave shaped by Envelope, into a floating-point buffer, then clamps and scales it to 16-bit
 * samples. WaveFile puts a mono 16-bit PCM RIFF header at the given rate in front of those
 * samples.
 */
#include "skin/tones/tone_description.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <sstream>

namespace skin_tones {

namespace {

// Bounds of the rate statement, both ends accepted.
constexpr int kLowestRate = 8000;
constexpr int kHighestRate = 96000;
// Long enough for any chime; a typo that asks for minutes fails instead of filling the pack.
constexpr double kLongestMs = 10000;
// The rise and fade together make 18 ms, the shortest note CheckNote accepts, so the fade never
// begins before the rise has ended.
constexpr double kRiseMs = 6;
constexpr double kFadeMs = 12;
// Amplitude of the octave relative to the fundamental; RenderTones divides their sum by 1.25 so
// the pair never exceeds the note's loudness.
constexpr double kOvertoneShare = 0.25;
// The note has decayed to e^-4 of its loudness, about 2 %, when its fade begins.
constexpr double kDecaysPerLength = 4;

std::string LineError(int line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}

// The statement's numbers, exactly `count` of them and nothing else.
std::optional<std::vector<double>> Numbers(std::istringstream& words, std::size_t count) {
    std::vector<double> values;
    std::string word;
    while (words >> word) {
        std::size_t used = 0;
        double value = 0;
        try {
            // stod throws on a word with no leading number or on a value out of double range, and
            // either makes the statement fail.
            value = std::stod(word, &used);
        } catch (const std::exception&) {
            return std::nullopt;
        }
        // A partial parse such as "440Hz" stops with used at 3 of 5 characters, and "inf" or "nan"
        // parse but are not finite; each rejects the statement.
        if (used != word.size() || !std::isfinite(value)) {
            return std::nullopt;
        }
        values.push_back(value);
    }
    // Too few and too many numbers fail alike, so "note 440 0 200" is rejected for lacking a
    // loudness.
    if (values.size() != count) {
        return std::nullopt;
    }
    return values;
}

std::optional<std::string> CheckNote(const Note& note, int rate) {
    // The octave at twice the frequency must stay under half the rate: at 8000 Hz the limit is
    // 4000, so 1999 Hz passes and 2000 Hz fails.
    if (note.frequency <= 0 || note.frequency * 2 >= rate / 2.0) {
        return "the frequency and its octave must lie between 0 Hz and half the rate";
    }
    if (note.start_ms < 0 || note.start_ms > kLongestMs) {
        return "the start must lie between 0 and 10000 ms";
    }
    // At least the rise plus the fade, and the note must end by the longest time line.
    if (note.length_ms < kRiseMs + kFadeMs || note.start_ms + note.length_ms > kLongestMs) {
        return "the length must be at least 18 ms and end by 10000 ms";
    }
    if (note.loudness <= 0 || note.loudness > 1) {
        return "the loudness must be above 0 and at most 1";
    }
    return std::nullopt;
}

// The note's loudness envelope at `t` ms into it.
double Envelope(const Note& note, double t) {
    // Linear rise over the first 6 ms, exponential decay reaching e^-4 at the note's end, and
    // linear fade over the last 12 ms. For a 200 ms note at t = 100 this is 1 × e^-2 ≈ 0.135 × 1,
    // times the loudness; max(0, …) keeps a time at or past the end from going negative.
    const double rise = std::min(1.0, t / kRiseMs);
    const double decay = std::exp(-kDecaysPerLength * t / note.length_ms);
    const double fade = std::min(1.0, (note.length_ms - t) / kFadeMs);
    return note.loudness * rise * decay * std::max(0.0, fade);
}

} // namespace

std::optional<ToneDescription> ParseToneDescription(std::string_view text, std::string& error) {
    ToneDescription description;
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // find returns npos when there is no '#', and substr then keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string keyword;
        // Blank and comment-only lines are skipped but still counted in number.
        if (!(words >> keyword)) {
            continue;
        }
        if (keyword == "rate") {
            const auto values = Numbers(words, 1);
            // Any accepted rate is at least 8000, so a nonzero rate means one was already given;
            // this order test runs before the value test, so a repeated rate is reported as such
            // even with bad numbers.
            if (description.rate != 0 || !description.notes.empty()) {
                error = LineError(number, "the rate comes once, before the notes");
                return std::nullopt;
            }
            // The floor comparison rejects fractions such as 44100.5.
            if (!values || (*values)[0] != std::floor((*values)[0]) || (*values)[0] < kLowestRate ||
                (*values)[0] > kHighestRate) {
                error = LineError(number, "rate takes a whole number from 8000 to 96000");
                return std::nullopt;
            }
            description.rate = int((*values)[0]);
        } else if (keyword == "note") {
            const auto values = Numbers(words, 4);
            if (!values) {
                error = LineError(number, "note takes frequency, start, length and loudness");
                return std::nullopt;
            }
            // CheckNote needs the rate for its frequency limit, which is why no note may come
            // before it.
            if (description.rate == 0) {
                error = LineError(number, "a note before the rate");
                return std::nullopt;
            }
            const Note note{(*values)[0], (*values)[1], (*values)[2], (*values)[3]};
            if (const auto problem = CheckNote(note, description.rate)) {
                error = LineError(number, *problem);
                return std::nullopt;
            }
            description.notes.push_back(note);
        } else {
            error = LineError(number, "unknown statement \"" + keyword + "\"");
            return std::nullopt;
        }
    }
    // Input of only comments or blank lines fails here, with no line prefix.
    if (description.notes.empty()) {
        error = "the description has no notes";
        return std::nullopt;
    }
    return description;
}

std::vector<std::int16_t> RenderTones(const ToneDescription& description) {
    // The time line starts at 0 ms, so silence before the earliest start is kept; it ends at the
    // latest note end.
    double endMs = 0;
    for (const Note& note : description.notes) {
        endMs = std::max(endMs, note.start_ms + note.length_ms);
    }
    const double samplesPerMs = description.rate / 1000.0;
    // One slot per sample, rounded up: at 48000 Hz, 48 samples per ms, notes ending at 200 ms need
    // 9600 slots.
    std::vector<double> mix(std::size_t(std::ceil(endMs * samplesPerMs)), 0.0);
    for (const Note& note : description.notes) {
        // The first sample at or after the note's start, and the first at or after its end, the
        // latter limited to the buffer so rounding cannot index past it.
        const auto first = std::size_t(std::ceil(note.start_ms * samplesPerMs));
        const auto last = std::min(
            mix.size(), std::size_t(std::ceil((note.start_ms + note.length_ms) * samplesPerMs)));
        for (std::size_t i = first; i < last; ++i) {
            // Time in ms since the note began; the phase divides by 1000 to work in seconds, so at
            // 440 Hz and t = 1 ms it is 0.88π.
            const double t = i / samplesPerMs - note.start_ms;
            const double phase = 2 * std::numbers::pi * note.frequency * t / 1000.0;
            const double tone = std::sin(phase) + kOvertoneShare * std::sin(2 * phase);
            // Overlapping notes add up and may exceed 1; the sum is clamped when converted.
            mix[i] += Envelope(note, t) * tone / (1 + kOvertoneShare);
        }
    }
    std::vector<std::int16_t> samples;
    samples.reserve(mix.size());
    for (double value : mix) {
        // Clamping to ±1 before scaling by 32767 keeps the rounded value inside int16, so -32768
        // never occurs.
        samples.push_back(std::int16_t(std::lround(std::clamp(value, -1.0, 1.0) * 32767)));
    }
    return samples;
}

std::string WaveFile(const std::vector<std::int16_t>& samples, int rate) {
    std::string out;
    // Appends the lowest `bytes` bytes of value, least significant first, as RIFF requires.
    const auto put = [&out](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out += char((value >> (8 * i)) & 0xFF);
        }
    };
    const auto dataBytes = std::uint32_t(samples.size() * 2);
    out += "RIFF";
    // The RIFF size counts everything after these 8 bytes: 4 for "WAVE", 24 for the format chunk,
    // 8 for the data chunk header, then the data.
    put(36 + dataBytes, 4);
    out += "WAVEfmt ";
    put(16, 4);                      // the format chunk's size
    put(1, 2);                       // PCM
    put(1, 2);                       // one channel
    put(std::uint32_t(rate), 4);     // frames per second
    put(std::uint32_t(rate) * 2, 4); // bytes per second
    put(2, 2);                       // bytes per frame
    put(16, 2);                      // bits per sample
    out += "data";
    put(dataBytes, 4);
    for (std::int16_t sample : samples) {
        // The unsigned cast keeps the two's-complement bits of negative samples.
        put(std::uint16_t(sample), 2);
    }
    return out;
}

} // namespace skin_tones
