// A stand-in sound library for the engine's binding tests. It refuses every sample load,
// so effects must go through the decoding stream; the stream hands out the data it was
// given, unchanged, in small blocks, and claims 8-bit mono, as the engine's fallback path
// must then size the sample from the bytes it really copies. What the engine did can be
// read back through the FakeSound* functions.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sound/sound_library_api.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

using namespace sound_api;

namespace {

constexpr Handle kStream = 0x20000001;
constexpr Handle kSample = 0x10000001;
constexpr std::uint32_t kBlock = 4000;

struct FakeState {
    std::vector<std::uint8_t> stream_data;
    std::size_t read_position = 0;
    bool stream_open = false;
    std::vector<std::uint8_t> sample;
    std::uint32_t created_length = 0;
    std::uint32_t created_channels = 0;
    bool sample_done = false;
    std::uint32_t channels = 0;
    int plays = 0;
};

FakeState& State() {
    static FakeState state;
    return state;
}

} // namespace

FAKE_EXPORT std::uint32_t BASS_GetVersion() {
    return kVersion;
}
FAKE_EXPORT int BASS_Init(int, std::uint32_t, std::uint32_t, void*, const void*) {
    State() = FakeState{};
    return 1;
}
FAKE_EXPORT std::uint32_t BASS_SetConfig(std::uint32_t, std::uint32_t) {
    return 100;
}
FAKE_EXPORT Handle BASS_SampleLoad(int, const void*, std::uint64_t, std::uint32_t, std::uint32_t,
                                   std::uint32_t) {
    return 0;
}
FAKE_EXPORT Handle BASS_StreamCreateFile(int memory, const void* file, std::uint64_t offset,
                                         std::uint64_t length, std::uint32_t flags) {
    if (!memory || !(flags & kStreamDecode) || State().stream_open) {
        return 0;
    }
    const auto* start = static_cast<const std::uint8_t*>(file) + offset;
    State().stream_data.assign(start, start + length);
    State().read_position = 0;
    State().stream_open = true;
    return kStream;
}
FAKE_EXPORT int BASS_ChannelGetInfo(Handle handle, ChannelInfo* info) {
    if (handle != kStream) {
        return 0;
    }
    *info = {22050, 1, kSample8Bits | kSampleMono | kStreamDecode, 0};
    return 1;
}
FAKE_EXPORT std::uint32_t BASS_ChannelGetData(Handle handle, void* buffer, std::uint32_t length) {
    FakeState& s = State();
    if (handle != kStream || !s.stream_open) {
        return std::uint32_t(-1);
    }
    std::size_t take = std::min(
        {std::size_t{length}, std::size_t{kBlock}, s.stream_data.size() - s.read_position});
    std::memcpy(buffer, s.stream_data.data() + s.read_position, take);
    s.read_position += take;
    return std::uint32_t(take);
}
FAKE_EXPORT std::uint64_t BASS_ChannelGetLength(Handle handle) {
    // Half the real length: a sample sized from it could not hold the data copied.
    return handle == kStream ? State().stream_data.size() / 2 : std::uint64_t(-1);
}
FAKE_EXPORT int BASS_StreamFree(Handle handle) {
    if (handle != kStream || !State().stream_open) {
        return 0;
    }
    State().stream_open = false;
    return 1;
}
FAKE_EXPORT void* BASS_SampleCreate(std::uint32_t length, std::uint32_t, std::uint32_t channels,
                                    std::uint32_t, std::uint32_t) {
    State().sample.assign(length, 0);
    State().created_length = length;
    State().created_channels = channels;
    return State().sample.data();
}
FAKE_EXPORT Handle BASS_SampleCreateDone() {
    State().sample_done = true;
    return kSample;
}

FAKE_EXPORT Handle BASS_SampleGetChannel(Handle sample, int) {
    return sample == kSample ? 0x40000000 | ++State().channels : 0;
}
FAKE_EXPORT int BASS_ChannelPlay(Handle channel, int) {
    if ((channel & 0xF0000000) != 0x40000000) {
        return 0;
    }
    ++State().plays;
    return 1;
}

// The rest exist so that the engine's binding finds every name; the engine does not call
// them on the paths these tests take.
#define FAKE_UNUSED(name)                                                                          \
    FAKE_EXPORT int name() { return 0; }
FAKE_UNUSED(BASS_GetDeviceDescription)
FAKE_UNUSED(BASS_Free)
FAKE_UNUSED(BASS_Start)
FAKE_UNUSED(BASS_Pause)
FAKE_UNUSED(BASS_Stop)
FAKE_UNUSED(BASS_SampleGetInfo)
FAKE_UNUSED(BASS_SampleFree)
FAKE_UNUSED(BASS_MusicLoad)
FAKE_UNUSED(BASS_MusicFree)
FAKE_UNUSED(BASS_MusicGetOrders)
FAKE_UNUSED(BASS_MusicGetOrderPosition)
FAKE_UNUSED(BASS_MusicSetAttribute)
FAKE_UNUSED(BASS_MusicGetAttribute)
FAKE_UNUSED(BASS_ChannelGetAttributes)
FAKE_UNUSED(BASS_ChannelSetAttributes)
FAKE_UNUSED(BASS_ChannelSlideAttributes)
FAKE_UNUSED(BASS_ChannelIsSliding)
FAKE_UNUSED(BASS_ChannelSetFlags)
FAKE_UNUSED(BASS_ChannelPause)
FAKE_UNUSED(BASS_ChannelStop)
FAKE_UNUSED(BASS_ChannelIsActive)
FAKE_UNUSED(BASS_ChannelGetPosition)
FAKE_UNUSED(BASS_ChannelSetPosition)
FAKE_UNUSED(BASS_ChannelSeconds2Bytes)
FAKE_UNUSED(BASS_ChannelBytes2Seconds)

FAKE_EXPORT std::uint32_t FakeSoundCreatedLength() {
    return State().created_length;
}
FAKE_EXPORT std::uint32_t FakeSoundCreatedChannels() {
    return State().created_channels;
}
FAKE_EXPORT const std::uint8_t* FakeSoundSampleBytes() {
    return State().sample.data();
}
FAKE_EXPORT int FakeSoundStreamStillOpen() {
    return State().stream_open ? 1 : 0;
}
FAKE_EXPORT int FakeSoundPlays() {
    return State().plays;
}
FAKE_EXPORT int FakeSoundSampleDone() {
    return State().sample_done ? 1 : 0;
}
