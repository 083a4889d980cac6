#pragma once

// Short sound effects of the skin, described as text and rendered to 16-bit PCM WAVE files
// at build time, so the skin's sounds stay as editable as its SVG drawings.
//
// A description, one statement a line, '#' starting a comment:
//   rate <samples per second>                          (8000..96000, once, before the notes)
//   note <frequency Hz> <start ms> <length ms> <loudness 0..1>
// Each note is a soft bell: its tone and a quieter octave above, a short rise, a decay and
// a fade to silence at its end. Notes may overlap; their sum is limited to full scale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skin_tones {

struct Note {
    double frequency = 0;
    double start_ms = 0;
    double length_ms = 0;
    double loudness = 0;
};

struct ToneDescription {
    int rate = 0;
    std::vector<Note> notes;
};

// The description, or nothing with `error` naming the line and what is wrong with it.
std::optional<ToneDescription> ParseToneDescription(std::string_view text, std::string& error);

// Mono samples from the start of the first note's time line (0 ms) to the end of the last note.
std::vector<std::int16_t> RenderTones(const ToneDescription& description);

// A RIFF WAVE file: one channel of 16-bit PCM at `rate`.
std::string WaveFile(const std::vector<std::int16_t>& samples, int rate);

} // namespace skin_tones
