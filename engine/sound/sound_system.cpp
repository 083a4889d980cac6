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

struct SoundLibrary {
    platform::Module module;
    GetVersionFn getVersion = nullptr;
    InitFn init = nullptr;
    SimpleFn free = nullptr, stop = nullptr;
    SetConfigFn setConfig = nullptr;
    SampleLoadFn sampleLoad = nullptr;
    SampleCreateFn sampleCreate = nullptr;
    SampleCreateDoneFn sampleCreateDone = nullptr;
    SampleGetInfoFn sampleGetInfo = nullptr;
    SampleGetChannelFn sampleGetChannel = nullptr;
    HandleFn sampleFree = nullptr, streamFree = nullptr;
    StreamCreateFileFn streamCreateFile = nullptr;
    ChannelGetInfoFn channelGetInfo = nullptr;
    ChannelSetAttributesFn channelSetAttributes = nullptr;
    ChannelSetFlagsFn channelSetFlags = nullptr;
    ChannelGetDataFn channelGetData = nullptr;
    ChannelPlayFn channelPlay = nullptr;
    ChannelGetLengthFn channelGetLength = nullptr;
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

constexpr std::uint32_t kMaxPlays = 4;

struct SoundState {
    std::mutex lock;
    std::unique_ptr<SoundLibrary> library;
    bool silent = false;
};

// One per module copy of the engine.
SoundState& State() {
    static SoundState state;
    return state;
}

template <typename Fn> Fn Bind(const platform::Module& module, const char* name) {
    return module.SymbolAs<Fn>(name);
}

// The bytes of an effect or stream: the caller's block, or the file read by the engine.
struct SoundSource {
    std::optional<std::string> owned;
    const void* data = nullptr;
    std::size_t size = 0;
};

bool ReadSource(const char* fileName, SoundSource& source) {
    if (!fileName) {
        return false;
    }
    source.owned = ReadResourceFile(fileName);
    if (!source.owned) {
        return false;
    }
    source.data = source.owned->data();
    source.size = source.owned->size();
    return true;
}

void LogEffectFailure(const char* fileName, std::size_t size) {
    if (fileName) {
        LogPrintf(0, "Can't load effect! filename = %s", fileName);
    } else {
        LogPrintf(0, "Can't load effect! memory size = %d", int(size));
    }
}

// Decodes through a decoding stream and builds a sample from the bytes actually read.
std::uint32_t SampleThroughStream(const SoundLibrary& lib, const SoundSource& source,
                                  const char* fileName) {
    const Handle stream = lib.streamCreateFile(1, source.data, 0, source.size, kStreamDecode);
    if (!stream) {
        LogEffectFailure(fileName, source.size);
        return 0;
    }
    ChannelInfo info{};
    lib.channelGetInfo(stream, &info);
    std::vector<std::uint8_t> pcm;
    std::uint8_t block[65536];
    for (;;) {
        const std::uint32_t got = lib.channelGetData(stream, block, sizeof block);
        if (got == 0 || got == std::uint32_t(-1) || got > sizeof block) {
            break;
        }
        pcm.insert(pcm.end(), block, block + got);
    }
    lib.streamFree(stream);
    const std::uint32_t flags =
        (info.flags & (kSample8Bits | kSampleMono)) | kSampleOverrideLowestVolume;
    void* buffer = pcm.empty()
                       ? nullptr
                       : lib.sampleCreate(std::uint32_t(pcm.size()), info.frequency,
                                          info.channels ? info.channels : 2, kMaxPlays, flags);
    if (!buffer) {
        LogPrintf(0, "Can't create sound effect: Not enough memory!");
        return 0;
    }
    std::memcpy(buffer, pcm.data(), pcm.size());
    const Handle sample = lib.sampleCreateDone();
    if (!sample) {
        LogEffectFailure(fileName, source.size);
    }
    return sample;
}

std::unique_ptr<SoundEffect> LoadEffectFrom(const char* fileName, const void* data,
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
    } else if (!ReadSource(fileName, source)) {
        return nullptr;
    }
    if (source.size == 0 || source.size > 0x7FFFFFFF) {
        return nullptr;
    }
    Handle sample = lib->sampleLoad(1, source.data, 0, std::uint32_t(source.size), kMaxPlays,
                                    kSampleOverrideLowestVolume);
    if (!sample) {
        sample = SampleThroughStream(*lib, source, fileName);
    }
    if (!sample) {
        return nullptr;
    }
    auto effect = std::make_unique<SoundEffect>();
    effect->sample = sample;
    return effect;
}

std::unique_ptr<SoundStream> LoadStreamFrom(const char* fileName, const void* data,
                                            std::size_t size) {
    std::lock_guard guard(State().lock);
    const SoundLibrary* lib = State().library.get();
    if (!lib || State().silent) {
        return nullptr;
    }
    auto stream = std::make_unique<SoundStream>();
    SoundSource source;
    if (data) {
        source.data = data;
        source.size = size;
    } else if (!ReadSource(fileName, source)) {
        LogPrintf(0, "Can't load stream! filename = %s", fileName ? fileName : "");
        return nullptr;
    }
    if (source.owned) {
        stream->buffer = std::move(*source.owned);
        source.data = stream->buffer.data();
    }
    stream->stream = source.size ? lib->streamCreateFile(1, source.data, 0, source.size, 0) : 0;
    if (!stream->stream) {
        if (fileName && !data) {
            LogPrintf(0, "Can't load stream! filename = %s", fileName);
        } else {
            LogPrintf(0, "Can't load stream! memory size = %d", int(size));
        }
        return nullptr;
    }
    return stream;
}

} // namespace

int StartSound(const char* library, int frequency) {
    std::lock_guard guard(State().lock);
    if (State().library) {
        return 1;
    }
    const std::string name = library && *library ? library : "Sound.dll";
    const std::string path = platform::MapPath(name, platform::GbkToUtf8(GetModuleDirectory()));
    auto lib = std::make_unique<SoundLibrary>();
    if (!lib->module.Load(path)) {
        LogPrintf(0, "Can't load sound module %s!", name.c_str());
        return 0;
    }
    lib->getVersion = Bind<GetVersionFn>(lib->module, "BASS_GetVersion");
    if (!lib->getVersion || (lib->getVersion() >> 16) != (kVersion >> 16)) {
        LogPrintf(0, "Incorrect sound module %s version!", name.c_str());
        return 0;
    }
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
    lib->setConfig = Bind<SetConfigFn>(m, "BASS_SetConfig");
    lib->sampleLoad = Bind<SampleLoadFn>(m, "BASS_SampleLoad");
    lib->sampleCreate = Bind<SampleCreateFn>(m, "BASS_SampleCreate");
    lib->sampleCreateDone = Bind<SampleCreateDoneFn>(m, "BASS_SampleCreateDone");
    lib->sampleGetInfo = Bind<SampleGetInfoFn>(m, "BASS_SampleGetInfo");
    lib->sampleGetChannel = Bind<SampleGetChannelFn>(m, "BASS_SampleGetChannel");
    lib->sampleFree = Bind<HandleFn>(m, "BASS_SampleFree");
    lib->streamFree = Bind<HandleFn>(m, "BASS_StreamFree");
    lib->streamCreateFile = Bind<StreamCreateFileFn>(m, "BASS_StreamCreateFile");
    lib->channelGetInfo = Bind<ChannelGetInfoFn>(m, "BASS_ChannelGetInfo");
    lib->channelSetAttributes = Bind<ChannelSetAttributesFn>(m, "BASS_ChannelSetAttributes");
    lib->channelSetFlags = Bind<ChannelSetFlagsFn>(m, "BASS_ChannelSetFlags");
    lib->channelGetData = Bind<ChannelGetDataFn>(m, "BASS_ChannelGetData");
    lib->channelPlay = Bind<ChannelPlayFn>(m, "BASS_ChannelPlay");
    lib->channelGetLength = Bind<ChannelGetLengthFn>(m, "BASS_ChannelGetLength");

    State().silent = false;
    if (!lib->init(-1, std::uint32_t(frequency), 0, nullptr, nullptr)) {
        LogPrintf(0, "Sound system init failed, using no sound!");
        lib->init(0, std::uint32_t(frequency), 0, nullptr, nullptr);
        State().silent = true;
    }
    for (std::uint32_t option : {kConfigSampleVolume, kConfigStreamVolume, kConfigMusicVolume}) {
        lib->setConfig(option, 100);
    }
    State().library = std::move(lib);
    return 1;
}

void StopSound() {
    std::lock_guard guard(State().lock);
    if (!State().library) {
        return;
    }
    State().library->stop();
    State().library->free();
    State().library.reset();
    State().silent = false;
}

bool SoundIsSilent() {
    std::lock_guard guard(State().lock);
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
    const double scaled = double(frequency) * double(speed);
    return int(std::min(scaled, double(std::numeric_limits<int>::max())));
}

} // namespace

std::unique_ptr<SoundEffect> LoadEffect(const char* fileName) {
    return LoadEffectFrom(fileName, nullptr, 0);
}

std::unique_ptr<SoundEffect> LoadEffect(const void* data, std::size_t size) {
    return data ? LoadEffectFrom(nullptr, data, size) : nullptr;
}

void FreeEffect(SoundEffect& effect) {
    std::lock_guard guard(State().lock);
    if (State().library && effect.sample) {
        State().library->sampleFree(effect.sample);
    }
    effect.sample = 0;
}

std::uint32_t PlayEffect(const SoundEffect& effect) {
    std::lock_guard guard(State().lock);
    const SoundLibrary* lib = State().library.get();
    if (!lib || !effect.sample) {
        return 0;
    }
    const Handle channel = lib->sampleGetChannel(effect.sample, 0);
    if (channel) {
        lib->channelPlay(channel, 1);
    }
    return channel;
}

std::uint32_t PlayEffectEx(const SoundEffect& effect, int volume, int pan, float speed, bool loop) {
    if (!IsPlayableSpeed(speed)) {
        return 0;
    }
    std::lock_guard guard(State().lock);
    const SoundLibrary* lib = State().library.get();
    if (!lib || !effect.sample) {
        return 0;
    }
    const Handle channel = lib->sampleGetChannel(effect.sample, 0);
    if (!channel) {
        return 0;
    }
    SampleInfo info{};
    lib->sampleGetInfo(effect.sample, &info);
    lib->channelSetAttributes(channel, ScaledFrequency(info.frequency, speed), volume, pan);
    lib->channelSetFlags(channel, loop ? kSampleLoop : 0);
    lib->channelPlay(channel, 1);
    return channel;
}

std::unique_ptr<SoundStream> LoadStream(const char* fileName) {
    return LoadStreamFrom(fileName, nullptr, 0);
}

std::unique_ptr<SoundStream> LoadStream(const void* data, std::size_t size) {
    return data ? LoadStreamFrom(nullptr, data, size) : nullptr;
}

int FreeStream(SoundStream& stream) {
    std::lock_guard guard(State().lock);
    int result = 0;
    if (State().library && stream.stream) {
        result = State().library->streamFree(stream.stream);
    }
    stream.stream = 0;
    stream.buffer.clear();
    return result;
}

} // namespace engine
