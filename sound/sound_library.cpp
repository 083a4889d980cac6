// The exported functions of Sound.so. Effects and streams are decoded to PCM when they
// are loaded; plays run on SDL_mixer channels. Without an audio device ("no sound",
// device 0) every call succeeds or fails quietly and nothing is heard.
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "sound/sound_mixer.h"

using sound::Mixer;
using namespace sound_api;

// C linkage keeps each name unmangled and default visibility keeps it in the library's dynamic
// symbols, so the engine can bind each function by name.
#define SOUND_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using Guard = std::lock_guard<std::mutex>;

// The single Mixer holding all samples, streams and plays; each exported function that reads or
// changes it takes M().lock first, so such calls never overlap.
Mixer& M() {
    return Mixer::Instance();
}

// The OpenMP runtime, which SDL_mixer's MIDI decoder brings in, keeps a block from its
// start-up for as long as it is loaded and never gives it back. This library goes with the
// module that loaded it: closing the runtime with it would leave that block behind at each
// loading. It stays for the life of the process, as in a program linked with it.
void KeepOpenMpRuntimeLoaded() {
    ::dlopen("libgomp.so.1", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// Null for any handle not in the sample table, including stream and channel handles.
sound::Sample* FindSample(Handle handle) {
    auto it = M().samples.find(handle);
    return it == M().samples.end() ? nullptr : &it->second;
}

sound::Stream* FindStream(Handle handle) {
    auto it = M().streams.find(handle);
    return it == M().streams.end() ? nullptr : &it->second;
}

// The play a channel or stream handle stands for, or -1.
int PlayIndexOf(Handle handle) {
    // The tag bits mark stream handles, whose play is reached through the channel handle saved
    // when BASS_ChannelPlay started them; every other handle is taken as a channel handle.
    if ((handle & Mixer::kTagMask) == Mixer::kStreamTag) {
        const sound::Stream* stream = FindStream(handle);
        return stream ? M().ChannelIndex(stream->channel) : -1;
    }
    return M().ChannelIndex(handle);
}

// Tries the handle as a stream, then as a sample, then as a channel's play; the returned pointer
// shares ownership of the data.
std::shared_ptr<sound::Pcm> PcmOf(Handle handle) {
    if (const sound::Stream* stream = FindStream(handle)) {
        return stream->pcm;
    }
    if (const sound::Sample* sample = FindSample(handle)) {
        return sample->pcm;
    }
    const int index = M().ChannelIndex(handle);
    return index >= 0 ? M().plays[index].pcm : nullptr;
}

// Halts the mixer channel only when a device is open, but always resets the slot, so no play keeps
// pointing at an owner about to be erased; both free functions call it before erasing.
void StopPlaysOf(Handle owner) {
    for (int i = 0; i < Mixer::kMixerChannels; ++i) {
        if (M().plays[i].owner == owner) {
            if (M().audio_open) {
                Mix_HaltChannel(i);
            }
            M().plays[i] = sound::Play{};
        }
    }
}

// The bytes of a file or memory block given to a load call.
bool ReadSource(int memory, const void* file, std::uint64_t offset, std::uint64_t length,
                std::vector<std::uint8_t>& bytes) {
    // With memory set, file is a pointer and the block starts offset bytes into it, length bytes
    // long, nonzero and below 2^31. Otherwise file is a path: length 0 reads to the end, any other
    // length caps the read, so a 1000-byte file at offset 200 gives 800 bytes, or 500 with length
    // 500.
    if (!file) {
        return false;
    }
    if (memory) {
        if (length == 0 || length > 0x7FFFFFFF) {
            return false;
        }
        const auto* start = static_cast<const std::uint8_t*>(file) + offset;
        bytes.assign(start, start + length);
        return true;
    }
    SDL_RWops* in = SDL_RWFromFile(static_cast<const char*>(file), "rb");
    if (!in) {
        return false;
    }
    const Sint64 size = SDL_RWsize(in);
    // The file must be under 2^31 bytes and reach at least the offset; an offset equal to the size
    // gives an empty read.
    bool ok = size >= 0 && std::uint64_t(size) >= offset && size < 0x7FFFFFFF;
    if (ok) {
        std::uint64_t take = std::uint64_t(size) - offset;
        if (length != 0) {
            take = std::min(take, length);
        }
        bytes.resize(take);
        // A failed seek or a short read fails the whole load.
        ok = SDL_RWseek(in, Sint64(offset), RW_SEEK_SET) >= 0 &&
             SDL_RWread(in, bytes.data(), 1, take) == take;
    }
    // Closed on success and failure alike.
    SDL_RWclose(in);
    return ok;
}

} // namespace

SOUND_EXPORT std::uint32_t BASS_GetVersion() {
    // The high 16 bits carry kVersion; the low half is 1.
    return kVersion | 0x0001;
}

SOUND_EXPORT const char* BASS_GetDeviceDescription(std::uint32_t device) {
    // Device 0 is the silent device and 1 the default output; any other number returns null,
    // ending the list.
    if (device == 0) {
        return "No sound";
    }
    if (device == 1) {
        return "Default";
    }
    return nullptr;
}

SOUND_EXPORT int BASS_Init(int device, std::uint32_t frequency, std::uint32_t, void*, const void*) {
    Guard guard(M().lock);
    // A second start while one is active fails without touching state.
    if (M().initialised) {
        return 0;
    }
    KeepOpenMpRuntimeLoaded();
    M().frequency = frequency ? int(frequency) : 44100;
    // The silent device counts as initialised with audio_open false, so samples still load but
    // plays and streams fail.
    if (device == 0) {
        M().initialised = true;
        M().audio_open = false;
        return 1;
    }
    // A start that finds no audio driver has still set SDL up (hints, its desktop bus
    // connection): shut it as a closed device would, or every failed start leaves them.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        sound::QuitAudio();
        return 0;
    }
    // Asks for stereo 16-bit samples in native byte order with a 1024-sample buffer; the device
    // may grant otherwise, so the opened frequency, format and channel count are read back and
    // used for the size and rate calculations below.
    if (Mix_OpenAudio(M().frequency, AUDIO_S16SYS, 2, 1024) != 0) {
        sound::QuitAudio();
        return 0;
    }
    int openedFrequency = 0, openedChannels = 0;
    Uint16 openedFormat = 0;
    Mix_QuerySpec(&openedFrequency, &openedFormat, &openedChannels);
    M().frequency = openedFrequency;
    M().format = openedFormat;
    M().output_channels = openedChannels;
    // One mixer channel per plays slot, so a slot index is also the SDL_mixer channel number.
    Mix_AllocateChannels(Mixer::kMixerChannels);
    M().initialised = true;
    M().audio_open = true;
    return 1;
}

SOUND_EXPORT int BASS_Free() {
    Guard guard(M().lock);
    // Fails when BASS_Init has not succeeded.
    if (!M().initialised) {
        return 0;
    }
    M().Reset();
    return 1;
}

SOUND_EXPORT int BASS_Start() {
    Guard guard(M().lock);
    if (M().audio_open) {
        // Channel -1 addresses every mixer channel; the result only tells whether BASS_Init has
        // succeeded, with or without a device.
        Mix_Resume(-1);
    }
    return M().initialised ? 1 : 0;
}

SOUND_EXPORT int BASS_Pause() {
    Guard guard(M().lock);
    if (M().audio_open) {
        Mix_Pause(-1);
    }
    return M().initialised ? 1 : 0;
}

SOUND_EXPORT int BASS_Stop() {
    Guard guard(M().lock);
    if (M().audio_open) {
        // Halts all channels but leaves their plays and handles in place, unlike freeing a sample
        // or stream.
        Mix_HaltChannel(-1);
    }
    return M().initialised ? 1 : 0;
}

SOUND_EXPORT std::uint32_t BASS_SetConfig(std::uint32_t option, std::uint32_t value) {
    Guard guard(M().lock);
    // Each option selects one of the three volume settings; an unknown option returns all ones and
    // changes nothing.
    std::uint32_t* target = option == kConfigSampleVolume   ? &M().sample_volume
                            : option == kConfigStreamVolume ? &M().stream_volume
                            : option == kConfigMusicVolume  ? &M().music_volume
                                                            : nullptr;
    if (!target) {
        return std::uint32_t(-1);
    }
    const std::uint32_t previous = *target;
    *target = std::min<std::uint32_t>(value, 100);
    for (int i = 0; i < Mixer::kMixerChannels; ++i) {
        if (M().plays[i].owner) {
            M().ApplyVolume(i);
        }
    }
    return previous;
}

SOUND_EXPORT Handle BASS_SampleLoad(int memory, const void* file, std::uint64_t offset,
                                    std::uint32_t length, std::uint32_t max_plays,
                                    std::uint32_t flags) {
    Guard guard(M().lock);
    std::vector<std::uint8_t> bytes;
    // Needs BASS_Init but not an open device, plus a nonzero max_plays; the whole source is read
    // and decoded before a handle is issued.
    if (!M().initialised || max_plays == 0 || !ReadSource(memory, file, offset, length, bytes)) {
        return 0;
    }
    auto pcm = M().Decode(bytes.data(), bytes.size());
    if (!pcm) {
        return 0;
    }
    // Handles are a tag plus a running id, so sample and stream handles differ in their tag bits.
    const Handle handle = Mixer::kSampleTag | M().next_id++;
    sound::Sample& sample = M().samples[handle];
    sample.pcm = std::move(pcm);
    // The recorded frequency and channel count are the output's, not the source's.
    sample.frequency = std::uint32_t(M().frequency);
    sample.channels = std::uint32_t(M().output_channels);
    sample.max_plays = std::min<std::uint32_t>(max_plays, 65535);
    sample.flags = flags;
    return handle;
}

// First half of building a sample from raw data: returns a zeroed buffer of length bytes, held in
// M().pending, for the caller to fill; BASS_SampleCreateDone must follow to convert and register
// it.
SOUND_EXPORT void* BASS_SampleCreate(std::uint32_t length, std::uint32_t frequency,
                                     std::uint32_t channels, std::uint32_t max_plays,
                                     std::uint32_t flags) {
    Guard guard(M().lock);
    if (!M().initialised || length == 0 || length > 0x7FFFFFFF || frequency == 0 || channels == 0 ||
        max_plays == 0) {
        return nullptr;
    }
    M().pending = std::make_unique<sound::Sample>();
    sound::Sample& sample = *M().pending;
    sample.pcm = std::make_shared<sound::Pcm>();
    sample.pcm->bytes.assign(length, 0);
    sample.frequency = frequency;
    sample.channels = channels;
    sample.max_plays = max_plays;
    sample.flags = flags;
    return sample.pcm->bytes.data();
}

SOUND_EXPORT Handle BASS_SampleCreateDone() {
    Guard guard(M().lock);
    if (!M().pending) {
        return 0;
    }
    // Pending is taken first, so a failed conversion discards the sample and a repeated call
    // returns 0.
    std::unique_ptr<sound::Sample> sample = std::move(M().pending);
    // The raw buffer is converted from its stated frequency and channel count, kSample8Bits in the
    // flags marking it as 8-bit.
    auto pcm = M().Convert(sample->pcm->bytes, sample->frequency, sample->channels,
                           (sample->flags & kSample8Bits) != 0);
    if (!pcm) {
        return 0;
    }
    sample->pcm = std::move(pcm);
    const Handle handle = Mixer::kSampleTag | M().next_id++;
    M().samples[handle] = std::move(*sample);
    return handle;
}

// Copies the sample's fields in SampleInfo order; length is the byte size of the decoded or
// converted PCM.
SOUND_EXPORT int BASS_SampleGetInfo(Handle handle, SampleInfo* info) {
    Guard guard(M().lock);
    const sound::Sample* sample = FindSample(handle);
    if (!sample || !info) {
        return 0;
    }
    *info = {sample->frequency,
             sample->volume,
             sample->pan,
             sample->flags,
             std::uint32_t(sample->pcm->bytes.size()),
             sample->max_plays,
             sample->channels};
    return 1;
}

SOUND_EXPORT Handle BASS_SampleGetChannel(Handle handle, int onlyNew) {
    Guard guard(M().lock);
    sound::Sample* sample = FindSample(handle);
    if (!sample || !M().audio_open) {
        return 0;
    }
    // Counts this sample's busy plays and finds the quietest of them.
    int playing = 0, quietest = -1;
    for (int i = 0; i < Mixer::kMixerChannels; ++i) {
        if (M().plays[i].owner != handle || !M().Busy(i)) {
            continue;
        }
        ++playing;
        if (quietest < 0 || M().plays[i].volume < M().plays[quietest].volume) {
            quietest = i;
        }
    }
    int index = -1;
    // Below max_plays a free channel is taken; at the limit the quietest play's channel is reused
    // only when onlyNew is 0 and the sample has kSampleOverrideLowestVolume. With max_plays 2 and
    // busy plays at volumes 80 and 40, the channel at 40 goes to the new play.
    if (std::uint32_t(playing) < sample->max_plays) {
        index = M().FreeChannel();
    } else if (!onlyNew && (sample->flags & kSampleOverrideLowestVolume) && quietest >= 0) {
        index = quietest; // the quietest play of this sample makes way
    }
    if (index < 0) {
        return 0;
    }
    // The new play takes the sample's volume, pan and loop flag, and its channel handle is
    // returned.
    M().StartPlay(index, handle, sample->pcm, sample->volume, sample->pan,
                  (sample->flags & kSampleLoop) != 0);
    return M().ChannelHandle(index);
}

SOUND_EXPORT int BASS_SampleFree(Handle handle) {
    Guard guard(M().lock);
    if (!FindSample(handle)) {
        return 0;
    }
    // Plays are cleared before the entry is erased, so none refers to a missing sample.
    StopPlaysOf(handle);
    M().samples.erase(handle);
    return 1;
}

// Tracker music is not supported: no module of this system plays any.
SOUND_EXPORT Handle BASS_MusicLoad(int, const void*, std::uint64_t, std::uint32_t, std::uint32_t,
                                   std::uint32_t) {
    return 0;
}
SOUND_EXPORT int BASS_MusicFree(Handle) {
    return 0;
}
SOUND_EXPORT std::uint32_t BASS_MusicGetOrders(Handle) {
    return std::uint32_t(-1);
}
SOUND_EXPORT std::uint32_t BASS_MusicGetOrderPosition(Handle) {
    return std::uint32_t(-1);
}
SOUND_EXPORT std::uint32_t BASS_MusicSetAttribute(Handle, std::uint32_t, std::uint32_t) {
    return std::uint32_t(-1);
}
SOUND_EXPORT std::uint32_t BASS_MusicGetAttribute(Handle, std::uint32_t) {
    return std::uint32_t(-1);
}

SOUND_EXPORT Handle BASS_StreamCreateFile(int memory, const void* file, std::uint64_t offset,
                                          std::uint64_t length, std::uint32_t flags) {
    Guard guard(M().lock);
    std::vector<std::uint8_t> bytes;
    // Unlike samples, streams need an open device; the source is decoded up front and the flags
    // kept, kStreamDecode marking a stream read through BASS_ChannelGetData rather than played.
    if (!M().audio_open || !ReadSource(memory, file, offset, length, bytes)) {
        return 0;
    }
    auto pcm = M().Decode(bytes.data(), bytes.size());
    if (!pcm) {
        return 0;
    }
    const Handle handle = Mixer::kStreamTag | M().next_id++;
    sound::Stream& stream = M().streams[handle];
    stream.pcm = std::move(pcm);
    stream.flags = flags;
    return handle;
}

SOUND_EXPORT int BASS_StreamFree(Handle handle) {
    Guard guard(M().lock);
    if (!FindStream(handle)) {
        return 0;
    }
    StopPlaysOf(handle);
    M().streams.erase(handle);
    return 1;
}

SOUND_EXPORT int BASS_ChannelGetInfo(Handle handle, ChannelInfo* info) {
    Guard guard(M().lock);
    if (!info || !PcmOf(handle)) {
        return 0;
    }
    // The flags describe the output format, 8-bit or mono, plus a stream's own flags; frequency
    // and channels are the output's and the last field is 0.
    std::uint32_t flags = SDL_AUDIO_BITSIZE(M().format) == 8 ? kSample8Bits : 0;
    if (M().output_channels == 1) {
        flags |= kSampleMono;
    }
    if (const sound::Stream* stream = FindStream(handle)) {
        flags |= stream->flags;
    }
    *info = {std::uint32_t(M().frequency), std::uint32_t(M().output_channels), flags, 0};
    return 1;
}

SOUND_EXPORT int BASS_ChannelGetAttributes(Handle handle, std::uint32_t* frequency,
                                           std::uint32_t* volume, int* pan) {
    Guard guard(M().lock);
    const int index = PlayIndexOf(handle);
    if (index < 0) {
        return 0;
    }
    const sound::Play& play = M().plays[index];
    if (frequency) {
        // A frequency set on the play wins, then the owning sample's, then the output's.
        const sound::Sample* sample = FindSample(play.owner);
        *frequency = play.frequency ? play.frequency
                     : sample       ? sample->frequency
                                    : std::uint32_t(M().frequency);
    }
    if (volume) {
        *volume = M().plays[index].volume;
    }
    if (pan) {
        *pan = M().plays[index].pan;
    }
    return 1;
}

// Frequency 100..100000 (0 or -1 leaves it; on a sample's play it sets the speed, as a
// multiple of the sample's own frequency, and restarts a play under way), volume 0..100
// (-1 leaves it), pan -100..100 (-101 leaves it).
SOUND_EXPORT int BASS_ChannelSetAttributes(Handle handle, int frequency, int volume, int pan) {
    Guard guard(M().lock);
    const int index = PlayIndexOf(handle);
    if (index < 0) {
        return 0;
    }
    sound::Play& play = M().plays[index];
    // Both 0 and -1 leave the frequency; it is applied only to a sample's play, clamped to
    // 100..100000, and a failure returns 0 before volume and pan are touched.
    if (frequency > 0) {
        const sound::Sample* sample = FindSample(play.owner);
        if (sample && !M().ApplyFrequency(index, *sample,
                                          std::uint32_t(std::clamp(frequency, 100, 100000)))) {
            return 0;
        }
    }
    // Volume above 100 becomes 100; any pan below -100, such as -101, leaves it.
    if (volume >= 0) {
        play.volume = std::uint32_t(std::min(volume, 100));
    }
    if (pan >= -100) {
        play.pan = std::clamp(pan, -100, 100);
    }
    M().ApplyVolume(index);
    return 1;
}

// Slides reach their end values at once.
SOUND_EXPORT int BASS_ChannelSlideAttributes(Handle handle, int frequency, int volume, int pan,
                                             std::uint32_t) {
    return BASS_ChannelSetAttributes(handle, frequency, volume, pan);
}

// Slides finish at once, so nothing is ever sliding.
SOUND_EXPORT std::uint32_t BASS_ChannelIsSliding(Handle) {
    return 0;
}

SOUND_EXPORT int BASS_ChannelSetFlags(Handle handle, std::uint32_t flags) {
    Guard guard(M().lock);
    const int index = PlayIndexOf(handle);
    if (index < 0) {
        return 0;
    }
    // Only the loop bit is kept; BASS_ChannelPlay reads it when it starts the channel.
    M().plays[index].loop = (flags & kSampleLoop) != 0;
    return 1;
}

SOUND_EXPORT std::uint32_t BASS_ChannelGetData(Handle handle, void* buffer, std::uint32_t length) {
    Guard guard(M().lock);
    sound::Stream* stream = FindStream(handle);
    // Only decode streams are read here; errors return all ones.
    if (!stream || !buffer || !(stream->flags & kStreamDecode)) {
        return std::uint32_t(-1);
    }
    const auto& bytes = stream->pcm->bytes;
    // Copies up to length bytes from the read position and advances it, so at 900 of 1000 bytes a
    // 256-byte request returns 100 and the next returns 0.
    const std::size_t take = std::min<std::size_t>(length, bytes.size() - stream->read_position);
    std::memcpy(buffer, bytes.data() + stream->read_position, take);
    stream->read_position += take;
    return std::uint32_t(take);
}

SOUND_EXPORT int BASS_ChannelPlay(Handle handle, int restart) {
    Guard guard(M().lock);
    if (!M().audio_open) {
        return 0;
    }
    // A stream with no play yet gets a free channel at volume 100 and centre pan, remembers its
    // channel handle and always starts from the beginning; decode streams are refused.
    int index = PlayIndexOf(handle);
    if (index < 0) {
        sound::Stream* stream = FindStream(handle);
        if (!stream || (stream->flags & kStreamDecode) || (index = M().FreeChannel()) < 0) {
            return 0;
        }
        M().StartPlay(index, handle, stream->pcm, 100, 0, (stream->flags & kSampleLoop) != 0);
        stream->channel = M().ChannelHandle(index);
        restart = 1;
    }
    sound::Play& play = M().plays[index];
    // Mix_Paused is checked before Mix_Playing because SDL_mixer counts a paused channel as
    // playing; without restart a paused play resumes and a playing one is left alone.
    if (Mix_Paused(index) && !restart) {
        Mix_Resume(index);
        return 1;
    }
    if (Mix_Playing(index) && !restart) {
        return 1;
    }
    M().ApplyVolume(index);
    // Loop -1 repeats without end in SDL_mixer; the start time feeds BASS_ChannelGetPosition.
    if (Mix_PlayChannel(index, &play.pcm->chunk, play.loop ? -1 : 0) < 0) {
        return 0;
    }
    play.start_ticks = SDL_GetTicks();
    return 1;
}

SOUND_EXPORT int BASS_ChannelPause(Handle handle) {
    Guard guard(M().lock);
    const int index = PlayIndexOf(handle);
    // Fails when no device is open or the channel is not playing.
    if (index < 0 || !M().audio_open || !Mix_Playing(index)) {
        return 0;
    }
    Mix_Pause(index);
    return 1;
}

SOUND_EXPORT int BASS_ChannelStop(Handle handle) {
    Guard guard(M().lock);
    const int index = PlayIndexOf(handle);
    if (index < 0) {
        return 0;
    }
    // Halts only; the play and its handle remain, so BASS_ChannelPlay can start it again.
    if (M().audio_open) {
        Mix_HaltChannel(index);
    }
    return 1;
}

SOUND_EXPORT std::uint32_t BASS_ChannelIsActive(Handle handle) {
    Guard guard(M().lock);
    const int index = PlayIndexOf(handle);
    if (index < 0 || !M().audio_open) {
        return kActiveStopped;
    }
    // Paused is tested first since a paused channel also counts as playing; unknown handles and
    // the silent device report stopped.
    if (Mix_Paused(index)) {
        return kActivePaused;
    }
    return Mix_Playing(index) ? kActivePlaying : kActiveStopped;
}

SOUND_EXPORT std::uint64_t BASS_ChannelGetLength(Handle handle) {
    Guard guard(M().lock);
    const auto pcm = PcmOf(handle);
    // Byte length of the decoded data of a stream, a sample or a channel's play, or all ones if
    // none.
    return pcm ? pcm->bytes.size() : std::uint64_t(-1);
}

SOUND_EXPORT std::uint64_t BASS_ChannelGetPosition(Handle handle) {
    Guard guard(M().lock);
    if (const sound::Stream* stream = FindStream(handle);
        stream && (stream->flags & kStreamDecode)) {
        return stream->read_position;
    }
    const int index = PlayIndexOf(handle);
    if (index < 0) {
        return std::uint64_t(-1);
    }
    const sound::Play& play = M().plays[index];
    // Zero when not playing or never started through BASS_ChannelPlay.
    if (!M().audio_open || !Mix_Playing(index) || play.start_ticks == 0) {
        return 0;
    }
    // Elapsed milliseconds times the output's bytes per second, wrapped by the length so looping
    // plays repeat: 2.5 s at 176400 bytes per second is 441000 bytes, or 41000 in a 400000-byte
    // sound.
    const std::uint64_t played = std::uint64_t(SDL_GetTicks() - play.start_ticks) *
                                 std::uint64_t(M().BytesPerSecond()) / 1000;
    const std::uint64_t length = play.pcm->bytes.size();
    return length ? played % length : 0;
}

SOUND_EXPORT int BASS_ChannelSetPosition(Handle handle, std::uint64_t position) {
    Guard guard(M().lock);
    sound::Stream* stream = FindStream(handle);
    // Only decode streams can seek; a position equal to the size leaves nothing to read.
    if (!stream || !(stream->flags & kStreamDecode) || position > stream->pcm->bytes.size()) {
        return 0;
    }
    stream->read_position = std::size_t(position);
    return 1;
}

SOUND_EXPORT std::uint64_t BASS_ChannelSeconds2Bytes(Handle, float seconds) {
    Guard guard(M().lock);
    // The handle is ignored and the output format decides: 1.5 s at 44100 Hz stereo 16-bit is
    // 66150 whole frames of 4 bytes, 264600 bytes.
    const int frame = M().output_channels * int(SDL_AUDIO_BITSIZE(M().format) / 8);
    const auto frames = std::uint64_t(double(seconds) * M().frequency);
    return frames * std::uint64_t(frame);
}

SOUND_EXPORT float BASS_ChannelBytes2Seconds(Handle, std::uint64_t bytes) {
    Guard guard(M().lock);
    // Divides by the output's bytes per second, whatever the handle.
    return float(double(bytes) / M().BytesPerSecond());
}
