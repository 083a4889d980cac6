// Feeds arbitrary payloads to each decoder of the messages the authentication server
// sends. The first byte picks the decoder, the rest is the payload. A decoder must decode
// or throw PayloadError, never read past the payload, and what it decodes must respect
// the limits of its fields.
#include "login_panel/login_messages.h"

#include <cstdlib>
#include <cstring>

namespace {

template <std::size_t Width> void CheckTerminated(const char (&field)[Width]) {
    if (strnlen(field, Width) == Width) {
        std::abort();
    }
}

void CheckInside(std::span<const std::uint8_t> part, std::span<const std::uint8_t> whole) {
    if (!part.empty() &&
        (part.data() < whole.data() || part.data() + part.size() > whole.data() + whole.size())) {
        std::abort();
    }
}

void Decode(std::uint8_t which, std::span<const std::uint8_t> payload) {
    using namespace login_panel;
    switch (which % 5) {
    case 0:
        DecodeHelloAnswer(payload);
        break;
    case 1:
        if (DecodeLoginKey(payload).size() > kLongestKey) {
            std::abort();
        }
        break;
    case 2: {
        LoginResultFields result = DecodeLoginResult(payload);
        CheckTerminated(result.T1);
        CheckTerminated(result.T2);
        CheckTerminated(result.T3);
        CheckTerminated(result.T4);
        CheckTerminated(result.errmsg);
        break;
    }
    case 3: {
        std::vector<FileEntry> entries = DecodeFileList(payload);
        if (entries.size() > static_cast<std::size_t>(kMostFileEntries)) {
            std::abort();
        }
        for (const FileEntry& entry : entries) {
            CheckTerminated(entry.tag);
            CheckTerminated(entry.name);
        }
        break;
    }
    default: {
        FileChunk chunk = DecodeFileChunk(payload);
        CheckTerminated(chunk.name);
        CheckInside(chunk.data, payload);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    try {
        Decode(data[0], {data + 1, size - 1});
    } catch (const channel::PayloadError&) {
    }
    return 0;
}
