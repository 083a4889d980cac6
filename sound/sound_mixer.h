#pragma once

#include <SDL_mixer.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sound/sound_library_api.h"

namespace sound {

// Shuts SDL's audio, and SDL as a whole when nothing else of it is running.
void QuitAudio();

// PCM decoded at load time, in the output format of the open device.
struct Pcm {
    std::vector<std::uint8_t> bytes;
    Mix_Chunk chunk{};
    void Bind() {
        chunk.allocated = 0;
        chunk.abuf = bytes.data();
        chunk.alen = std::uint32_t(bytes.size());
        chunk.volume = MIX_MAX_VOLUME;
    }
};

struct Sample {
    std::shared_ptr<Pcm> pcm;
    std::uint32_t frequency = 0;
    std::uint32_t channels = 2;
    std::uint32_t max_plays = 1;
    std::uint32_t flags = 0;
    std::uint32_t volume = 100;
    std::int32_t pan = 0;
};

struct Stream {
    std::shared_ptr<Pcm> pcm;
    std::uint32_t flags = 0;
    std::size_t read_position = 0; // for decoding streams
    sound_api::Handle channel = 0;
};

// One play of a sample or stream on a mixer channel. A handle stays valid while its
// mixer channel has not been given to another play.
struct Play {
    sound_api::Handle owner = 0; // sample or stream
    std::shared_ptr<Pcm> pcm;
    std::uint32_t generation = 0;
    std::uint32_t volume = 100;
    std::int32_t pan = 0;
    bool loop = false;
    std::uint32_t start_ticks = 0;
    // The playing frequency; 0 until set, meaning the owner's own.
    std::uint32_t frequency = 0;
};

// The device, samples, streams and plays behind the exported functions. All calls are
// serialised by one lock; nothing runs in the mixer's callback, so the lock is never
// taken on the audio thread.
class Mixer {
  public:
    static constexpr int kMixerChannels = 64;

    static Mixer& Instance();

    std::mutex lock;
    bool initialised = false;
    bool audio_open = false; // false in "no sound" mode
    int frequency = 44100;
    Uint16 format = AUDIO_S16SYS;
    int output_channels = 2;
    std::uint32_t sample_volume = 100, stream_volume = 100, music_volume = 100;

    std::map<std::uint32_t, Sample> samples;
    std::map<std::uint32_t, Stream> streams;
    Play plays[kMixerChannels];
    std::uint32_t next_id = 1;
    std::uint32_t generation_counter = 1;

    // The sample being filled between SampleCreate and SampleCreateDone.
    std::unique_ptr<Sample> pending;

    int BytesPerSecond() const;
    // Decodes WAV/OGG/MP3 bytes into the device format; null when they do not decode.
    std::shared_ptr<Pcm> Decode(const void* data, std::size_t size);
    // Converts raw PCM of the given shape into the device format.
    std::shared_ptr<Pcm> Convert(const std::vector<std::uint8_t>& raw, std::uint32_t frequency,
                                 std::uint32_t channels, bool eightBits);

    static constexpr std::uint32_t kSampleTag = 0x10000000;
    static constexpr std::uint32_t kStreamTag = 0x20000000;
    static constexpr std::uint32_t kChannelTag = 0x40000000;
    static constexpr std::uint32_t kTagMask = 0xF0000000;

    // Handle of the play on mixer channel `index`.
    sound_api::Handle ChannelHandle(int index) const {
        return kChannelTag | ((plays[index].generation & 0xFFFFF) << 8) | std::uint32_t(index);
    }
    // The mixer channel of a live play handle, or -1.
    int ChannelIndex(sound_api::Handle handle) const;
    bool Busy(int index) const;
    // A free mixer channel, or -1.
    int FreeChannel() const;
    int StartPlay(int index, sound_api::Handle owner, const std::shared_ptr<Pcm>& pcm,
                  std::uint32_t volume, std::int32_t pan, bool loop);
    void ApplyVolume(int index);
    // Plays channel `index` at `frequency` where its sample's own is `ownFrequency`, by
    // resampling the sample's PCM; a play under way starts again at the new speed.
    bool ApplyFrequency(int index, const Sample& sample, std::uint32_t frequency);
    void Reset();
};

} // namespace sound
