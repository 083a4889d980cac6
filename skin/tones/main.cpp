// skin-tones: renders a skin sound's description to a WAVE file.
//
//   skin-tones <description> <wave file>
//
// The exit status is 0 only when the file was written; a bad description is reported with
// its line.

#include "skin/tones/tone_description.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "skin-tones: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: skin-tones <description> <wave file>\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        return Fail(std::string(argv[1]) + ": cannot be read");
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    const auto description = skin_tones::ParseToneDescription(text.str(), error);
    if (!description) {
        return Fail(std::string(argv[1]) + ": " + error);
    }
    const std::string wave =
        skin_tones::WaveFile(skin_tones::RenderTones(*description), description->rate);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    if (!out.write(wave.data(), std::streamsize(wave.size())) || !out.flush()) {
        return Fail(std::string(argv[2]) + ": cannot be written");
    }
    return 0;
}
