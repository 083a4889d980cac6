/*
 * Loads the sound library at run time, checks its version and that it exports every listed
 * function, binds the calls the engine uses, and opens an output device, falling back to no device
 * with a silent flag. One state object guarded by one mutex holds the library; the public calls
 * take that lock and do nothing with the library before StartSound succeeds or after StopSound.
 * Effects are samples loaded from memory or resource files, decoded through a stream when the
 * library cannot load them directly. Streams keep the bytes the engine read itself in their buffer
 * until freed.
 */
#include "engine/sound/sound_system.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/files/resource_files.h"
#include "engine/log/engine_log.h"
#include "platform/module.h"
#include "platform/path_mapping.h"
#include "platform/text/code_page.h"
#include "sound/sound_library_api.h"

namespace engine {

namespace {

using namespace sound_api;

// Owns the loaded module and the function pointers bound from it; the pointers are usable only
// while the module stays loaded, which is why StopSound destroys the struct as a whole.
struct SoundLibrary {
    platform::Module module;
    GetVersionFn get_version = nullptr;
    InitFn init = nullptr;
    SimpleFn free = nullptr, stop = nullptr;
    SetConfigFn set_config = nullptr;
    SampleLoadFn sample_load = nullptr;
    SampleCreateFn sample_create = nullptr;
    SampleCreateDoneFn sample_create_done = nullptr;
    SampleGetInfoFn sample_get_info = nullptr;
    SampleGetChannelFn sample_get_channel = nullptr;
    HandleFn sample_free = nullptr, stream_free = nullptr;
    StreamCreateFileFn stream_create_file = nullptr;
    ChannelGetInfoFn channel_get_info = nullptr;
    ChannelSetAttributesFn channel_set_attributes = nullptr;
    ChannelSetFlagsFn channel_set_flags = nullptr;
    ChannelGetDataFn channel_get_data = nullptr;
    ChannelPlayFn channel_play = nullptr;
    ChannelGetLengthFn channel_get_length = nullptr;
};

// Every function the library must export; the ones the engine does not call itself are
// there for the modules.
constexpr const char* kBoundFunctions[] = {"BASS_GetVersion",
                                           "BASS_GetDeviceDescription",
                                           "BASS_Init",
                                           "BASS_Free",
                                           "BASS_Start",
                                           "BASS_Pause",
                                           "BASS_Stop",
                                           "BASS_SetConfig",
                                           "BASS_SampleLoad",
                                           "BASS_SampleCreate",
                                           "BASS_SampleCreateDone",
                                           "BASS_SampleGetInfo",
                                           "BASS_SampleGetChannel",
                                           "BASS_SampleFree",
                                           "BASS_MusicLoad",
                                           "BASS_MusicFree",
                                           "BASS_MusicGetOrders",
                                           "BASS_MusicGetOrderPosition",
                                           "BASS_MusicSetAttribute",
                                           "BASS_MusicGetAttribute",
                                           "BASS_StreamCreateFile",
                                           "BASS_StreamFree",
                                           "BASS_ChannelGetInfo",
                                           "BASS_ChannelGetAttributes",
                                           "BASS_ChannelSetAttributes",
                                           "BASS_ChannelSlideAttributes",
                                           "BASS_ChannelIsSliding",
                                           "BASS_ChannelSetFlags",
                                           "BASS_ChannelGetData",
                                           "BASS_ChannelPlay",
                                           "BASS_ChannelPause",
                                           "BASS_ChannelStop",
                                           "BASS_ChannelIsActive",
                                           "BASS_ChannelGetLength",
                                           "BASS_ChannelGetPosition",
                                           "BASS_ChannelSetPosition",
                                           "BASS_ChannelSeconds2Bytes",
                                           "BASS_ChannelBytes2Seconds"};

// Passed as the max-playbacks argument to both sample_load and sample_create, so both load paths
// give samples the same limit.
constexpr std::uint32_t kMaxPlays = 4;

// library stays null until StartSound succeeds; silent marks the no-device fallback, under which
// effect and stream loads return null.
struct SoundState {
    std::mutex lock;
    std::unique_ptr<SoundLibrary> library;
    bool silent = false;
};

// One per module copy of the engine.
SoundState& State() {
    // Built on first call, and C++ makes that initialisation thread-safe, so any entry point may
    // be the first to reach it.
    static SoundState state;
    return state;
}

// StartSound checks each name with Symbol before binding, so these binds run only once the exports
// have been found.
template <typename Fn> Fn Bind(const platform::Module& module, const char* name) {
    return module.SymbolAs<Fn>(name);
}

// The bytes of an effect or stream: the caller's block, or the file read by the engine.
struct SoundSource {
    // Holds the file contents when the engine read them; data then points into this string.
    std::optional<std::string> owned;
    const void* data = nullptr;
    std::size_t size = 0;
};

// Fails on a null name or when ReadResourceFile gives nothing; on success data and size describe
// owned.
bool ReadSource(const char* file_name, SoundSource& source) {
    if (!file_name) {
        return false;
    }
    source.owned = ReadResourceFile(file_name);
    if (!source.owned) {
        return false;
    }
    source.data = source.owned->data();
    source.size = source.owned->size();
    return true;
}

// size is at most 0x7FFFFFFF wherever this is called, so the int cast in the memory message keeps
// it exact.
void LogEffectFailure(const char* file_name, std::size_t size) {
    if (file_name) {
        LogPrintf(0, "Can't load effect! filename = %s", file_name);
    } else {
        LogPrintf(0, "Can't load effect! memory size = %d", int(size));
    }
}

// Decodes through a decoding stream and builds a sample from the bytes actually read.
std::uint32_t SampleThroughStream(const SoundLibrary& lib, const SoundSource& source,
                                  const char* file_name) {
    // A decode-only stream over the block turns anything sample_load refused into PCM without
    // playing it.
    const Handle stream = lib.stream_create_file(1, source.data, 0, source.size, kStreamDecode);
    if (!stream) {
        LogEffectFailure(file_name, source.size);
        return 0;
    }
    // info gives the frequency, channel count and the 8-bit and mono flags the new sample must
    // match.
    ChannelInfo info{};
    lib.channel_get_info(stream, &info);
    std::vector<std::uint8_t> pcm;
    std::uint8_t block[65536];
    for (;;) {
        const std::uint32_t got = lib.channel_get_data(stream, block, sizeof block);
        // Stops at end of data (0), on the library's error value (-1 as unsigned) and on any count
        // larger than the block, which the insert below could not copy.
        if (got == 0 || got == std::uint32_t(-1) || got > sizeof block) {
            break;
        }
        pcm.insert(pcm.end(), block, block + got);
    }
    lib.stream_free(stream);
    // Only the sample format bits carry over from the stream; the override flag matches what
    // sample_load is given.
    const std::uint32_t flags =
        (info.flags & (kSample8Bits | kSampleMono)) | kSampleOverrideLowestVolume;
    // With no PCM no buffer is made and the failure return below runs; a channel count of 0 is
    // taken as 2.
    void* buffer = pcm.empty()
                       ? nullptr
                       : lib.sample_create(std::uint32_t(pcm.size()), info.frequency,
                                           info.channels ? info.channels : 2, kMaxPlays, flags);
    if (!buffer) {
        LogPrintf(0, "Can't create sound effect: Not enough memory!");
        return 0;
    }
    // sample_create hands back a buffer of pcm.size() bytes to fill, and sample_create_done turns
    // the filled buffer into the sample handle, so the two calls must stay paired and in this
    // order.
    std::memcpy(buffer, pcm.data(), pcm.size());
    const Handle sample = lib.sample_create_done();
    if (!sample) {
        LogEffectFailure(file_name, source.size);
    }
    return sample;
}

// A non-null data wins over the file name. The lock is held for the whole load, so StopSound
// cannot free the library mid-call.
std::unique_ptr<SoundEffect> LoadEffectFrom(const char* file_name, const void* data,
                                            std::size_t size) {
    std::lock_guard guard(State().lock);
    const SoundLibrary* lib = State().library.get();
    if (!lib || State().silent) {
        return nullptr;
    }
    SoundSource source;
    if (data) {
        source.data = data;
        source.size = size;
    } else if (!ReadSource(file_name, source)) {
        return nullptr;
    }
    // The size must be positive and fit the 32-bit length sample_load takes; e.g. 0x80000000 bytes
    // is refused rather than truncated.
    if (source.size == 0 || source.size > 0x7FFFFFFF) {
        return nullptr;
    }
    // Tried first, letting the library decode the file itself; only on failure does the stream
    // path run.
    Handle sample = lib->sample_load(1, source.data, 0, std::uint32_t(source.size), kMaxPlays,
                                     kSampleOverrideLowestVolume);
    if (!sample) {
        sample = SampleThroughStream(*lib, source, file_name);
    }
    if (!sample) {
        return nullptr;
    }
    auto effect = std::make_unique<SoundEffect>();
    effect->sample = sample;
    return effect;
}

std::unique_ptr<SoundStream> LoadStreamFrom(const char* file_name, const void* data,
                                            std::size_t size) {
    std::lock_guard guard(State().lock);
    const SoundLibrary* lib = State().library.get();
    if (!lib || State().silent) {
        return nullptr;
    }
    // Made before the source is read because it will own the bytes the engine reads.
    auto stream = std::make_unique<SoundStream>();
    SoundSource source;
    if (data) {
        source.data = data;
        source.size = size;
    } else if (!ReadSource(file_name, source)) {
        LogPrintf(0, "Can't load stream! filename = %s", file_name ? file_name : "");
        return nullptr;
    }
    // A memory stream reads from its block as long as it plays, so the engine's own bytes move
    // into the stream; data is re-pointed because moving a string may relocate short contents.
    if (source.owned) {
        stream->buffer = std::move(*source.owned);
        source.data = stream->buffer.data();
    }
    // An empty block gets no stream and takes the failure path.
    stream->stream = source.size ? lib->stream_create_file(1, source.data, 0, source.size, 0) : 0;
    if (!stream->stream) {
        if (file_name && !data) {
            LogPrintf(0, "Can't load stream! filename = %s", file_name);
        } else {
            LogPrintf(0, "Can't load stream! memory size = %d", int(size));
        }
        return nullptr;
    }
    return stream;
}

} // namespace

// Returns 1 at once when a library is already bound, so repeated starts keep the first library and
// frequency.
int StartSound(const char* library, int frequency) {
    std::lock_guard guard(State().lock);
    if (State().library) {
        return 1;
    }
    const std::string name = library && *library ? library : "Sound.dll";
    // GetModuleDirectory's result goes through GbkToUtf8 before MapPath resolves the name against
    // it.
    const std::string path = platform::MapPath(name, platform::GbkToUtf8(GetModuleDirectory()));
    auto lib = std::make_unique<SoundLibrary>();
    // On each failure return below, lib is dropped and its module unloaded while State() keeps no
    // library, so StartSound may be called again.
    if (!lib->module.Load(path)) {
        LogPrintf(0, "Can't load sound module %s!", name.c_str());
        return 0;
    }
    lib->get_version = Bind<GetVersionFn>(lib->module, "BASS_GetVersion");
    // Only the high 16 bits must match kVersion; e.g. 0x02040000 against 0x0204FFFF passes.
    if (!lib->get_version || (lib->get_version() >> 16) != (kVersion >> 16)) {
        LogPrintf(0, "Incorrect sound module %s version!", name.c_str());
        return 0;
    }
    // A library missing any listed export, including those only modules call, is refused as the
    // wrong version.
    for (const char* function : kBoundFunctions) {
        if (!lib->module.Symbol(function)) {
            LogPrintf(0, "Incorrect sound module %s version!", name.c_str());
            return 0;
        }
    }
    const auto& m = lib->module;
    lib->init = Bind<InitFn>(m, "BASS_Init");
    lib->free = Bind<SimpleFn>(m, "BASS_Free");
    lib->stop = Bind<SimpleFn>(m, "BASS_Stop");
    lib->set_config = Bind<SetConfigFn>(m, "BASS_SetConfig");
    lib->sample_load = Bind<SampleLoadFn>(m, "BASS_SampleLoad");
    lib->sample_create = Bind<SampleCreateFn>(m, "BASS_SampleCreate");
    lib->sample_create_done = Bind<SampleCreateDoneFn>(m, "BASS_SampleCreateDone");
    lib->sample_get_info = Bind<SampleGetInfoFn>(m, "BASS_SampleGetInfo");
    lib->sample_get_channel = Bind<SampleGetChannelFn>(m, "BASS_SampleGetChannel");
    lib->sample_free = Bind<HandleFn>(m, "BASS_SampleFree");
    lib->stream_free = Bind<HandleFn>(m, "BASS_StreamFree");
    lib->stream_create_file = Bind<StreamCreateFileFn>(m, "BASS_StreamCreateFile");
    lib->channel_get_info = Bind<ChannelGetInfoFn>(m, "BASS_ChannelGetInfo");
    lib->channel_set_attributes = Bind<ChannelSetAttributesFn>(m, "BASS_ChannelSetAttributes");
    lib->channel_set_flags = Bind<ChannelSetFlagsFn>(m, "BASS_ChannelSetFlags");
    lib->channel_get_data = Bind<ChannelGetDataFn>(m, "BASS_ChannelGetData");
    lib->channel_play = Bind<ChannelPlayFn>(m, "BASS_ChannelPlay");
    lib->channel_get_length = Bind<ChannelGetLengthFn>(m, "BASS_ChannelGetLength");

    // Cleared before the device attempt so only this start's outcome sets it.
    State().silent = false;
    // Device -1 is the default device; if it cannot be opened, device 0 is initialised instead so
    // the library still answers calls, and loads then return null.
    if (!lib->init(-1, std::uint32_t(frequency), 0, nullptr, nullptr)) {
        LogPrintf(0, "Sound system init failed, using no sound!");
        lib->init(0, std::uint32_t(frequency), 0, nullptr, nullptr);
        State().silent = true;
    }
    for (std::uint32_t option : {kConfigSampleVolume, kConfigStreamVolume, kConfigMusicVolume}) {
        lib->set_config(option, 100);
    }
    // Published only after every step succeeded, so other calls never see a half-bound library.
    State().library = std::move(lib);
    return 1;
}

void StopSound() {
    std::lock_guard guard(State().lock);
    if (!State().library) {
        return;
    }
    // The library is stopped and freed through its own pointers before reset unloads the module
    // those pointers live in.
    State().library->stop();
    State().library->free();
    State().library.reset();
    State().silent = false;
}

bool SoundIsSilent() {
    std::lock_guard guard(State().lock);
    // Needs a bound library, so it is false before StartSound and after StopSound.
    return State().library && State().silent;
}

bool SoundIsStarted() {
    std::lock_guard guard(State().lock);
    return State().library != nullptr;
}

namespace {

// The library plays a sample from 1/20 to 20 times its own speed.
constexpr float kSlowestSpeed = 0.05f;
constexpr float kFastestSpeed = 20.0f;

// Written so that NaN fails too.
bool IsPlayableSpeed(float speed) {
    return speed >= kSlowestSpeed && speed <= kFastestSpeed;
}

// A playable speed times a frequency, held within what an int can carry.
int ScaledFrequency(std::uint32_t frequency, float speed) {
    // Computed in double, so 44100 Hz at speed 20 gives 882000 exactly; the cap only matters for
    // frequencies above 107374182 Hz.
    const double scaled = double(frequency) * double(speed);
    return int(std::min(scaled, double(std::numeric_limits<int>::max())));
}

} // namespace

std::unique_ptr<SoundEffect> LoadEffect(const char* file_name) {
    return LoadEffectFrom(file_name, nullptr, 0);
}

std::unique_ptr<SoundEffect> LoadEffect(const void* data, std::size_t size) {
    // A null block returns null without taking the lock; a non-null block with size 0 is refused
    // inside LoadEffectFrom.
    return data ? LoadEffectFrom(nullptr, data, size) : nullptr;
}

// The handle is zeroed even with no library bound, so a second free, or one after StopSound, makes
// no library call.
void FreeEffect(SoundEffect& effect) {
    std::lock_guard guard(State().lock);
    if (State().library && effect.sample) {
        State().library->sample_free(effect.sample);
    }
    effect.sample = 0;
}

std::uint32_t PlayEffect(const SoundEffect& effect) {
    std::lock_guard guard(State().lock);
    const SoundLibrary* lib = State().library.get();
    if (!lib || !effect.sample) {
        return 0;
    }
    // A 0 channel is returned without playing.
    const Handle channel = lib->sample_get_channel(effect.sample, 0);
    if (channel) {
        lib->channel_play(channel, 1);
    }
    return channel;
}

std::uint32_t PlayEffectEx(const SoundEffect& effect, int volume, int pan, float speed, bool loop) {
    // Checked before locking, so a bad speed returns 0 without touching the state.
    if (!IsPlayableSpeed(speed)) {
        return 0;
    }
    std::lock_guard guard(State().lock);
    const SoundLibrary* lib = State().library.get();
    if (!lib || !effect.sample) {
        return 0;
    }
    const Handle channel = lib->sample_get_channel(effect.sample, 0);
    if (!channel) {
        return 0;
    }
    SampleInfo info{};
    // The sample's own frequency is the base that speed scales; e.g. 22050 Hz at speed 2 plays at
    // 44100 Hz.
    lib->sample_get_info(effect.sample, &info);
    lib->channel_set_attributes(channel, ScaledFrequency(info.frequency, speed), volume, pan);
    // Set on every play, so the loop flag is cleared as well as set.
    lib->channel_set_flags(channel, loop ? kSampleLoop : 0);
    lib->channel_play(channel, 1);
    return channel;
}

std::unique_ptr<SoundStream> LoadStream(const char* file_name) {
    return LoadStreamFrom(file_name, nullptr, 0);
}

std::unique_ptr<SoundStream> LoadStream(const void* data, std::size_t size) {
    return data ? LoadStreamFrom(nullptr, data, size) : nullptr;
}

// Returns the library's result, or 0 when nothing was bound; the buffer is released only after the
// stream reading from it is freed.
int FreeStream(SoundStream& stream) {
    std::lock_guard guard(State().lock);
    int result = 0;
    if (State().library && stream.stream) {
        result = State().library->stream_free(stream.stream);
    }
    stream.stream = 0;
    stream.buffer.clear();
    return result;
}

} // namespace engine
