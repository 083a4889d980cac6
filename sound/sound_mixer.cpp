#include "sound/sound_mixer.h"

#include <SDL.h>

#include <cstring>

namespace sound {

Mixer& Mixer::Instance() {
    static Mixer mixer;
    return mixer;
}

int Mixer::BytesPerSecond() const {
    return frequency * output_channels * int(SDL_AUDIO_BITSIZE(format) / 8);
}

std::shared_ptr<Pcm> Mixer::Decode(const void* data, std::size_t size) {
    if (!audio_open || !data || size == 0 || size > 0x7FFFFFFF) {
        return nullptr;
    }
    SDL_RWops* source = SDL_RWFromConstMem(data, int(size));
    if (!source) {
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV_RW(source, 1);
    if (!chunk) {
        return nullptr;
    }
    auto pcm = std::make_shared<Pcm>();
    pcm->bytes.assign(chunk->abuf, chunk->abuf + chunk->alen);
    Mix_FreeChunk(chunk);
    pcm->Bind();
    return pcm;
}

std::shared_ptr<Pcm> Mixer::Convert(const std::vector<std::uint8_t>& raw, std::uint32_t rate,
                                    std::uint32_t channels, bool eightBits) {
    if (!audio_open || channels == 0 || channels > 8 || rate == 0) {
        return nullptr;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, eightBits ? AUDIO_U8 : AUDIO_S16SYS, Uint8(channels), int(rate),
                          format, Uint8(output_channels), frequency) < 0) {
        return nullptr;
    }
    auto pcm = std::make_shared<Pcm>();
    if (cvt.needed == 0) {
        pcm->bytes = raw;
    } else {
        cvt.len = int(raw.size());
        std::vector<std::uint8_t> work(raw.size() * std::size_t(cvt.len_mult) + 16);
        std::memcpy(work.data(), raw.data(), raw.size());
        cvt.buf = work.data();
        if (SDL_ConvertAudio(&cvt) < 0) {
            return nullptr;
        }
        work.resize(std::size_t(cvt.len_cvt));
        pcm->bytes = std::move(work);
    }
    pcm->Bind();
    return pcm;
}

int Mixer::ChannelIndex(sound_api::Handle handle) const {
    if ((handle & kTagMask) != kChannelTag) {
        return -1;
    }
    const int index = int(handle & 0xFF);
    if (index >= kMixerChannels || ChannelHandle(index) != handle || plays[index].owner == 0) {
        return -1;
    }
    return index;
}

bool Mixer::Busy(int index) const {
    return plays[index].owner != 0 && audio_open &&
           (Mix_Playing(index) != 0 || Mix_Paused(index) != 0);
}

int Mixer::FreeChannel() const {
    for (int i = 0; i < kMixerChannels; ++i) {
        if (!Busy(i)) {
            return i;
        }
    }
    return -1;
}

int Mixer::StartPlay(int index, sound_api::Handle owner, const std::shared_ptr<Pcm>& pcm,
                     std::uint32_t volume, std::int32_t pan, bool loop) {
    if (audio_open) {
        Mix_HaltChannel(index);
    }
    Play& play = plays[index];
    play.owner = owner;
    play.pcm = pcm;
    play.generation = generation_counter++;
    play.volume = volume;
    play.pan = pan;
    play.loop = loop;
    play.start_ticks = 0;
    play.frequency = 0;
    return index;
}

void Mixer::ApplyVolume(int index) {
    if (!audio_open) {
        return;
    }
    const Play& play = plays[index];
    const std::uint32_t global =
        (play.owner & kTagMask) == kStreamTag ? stream_volume : sample_volume;
    Mix_Volume(index, int(play.volume * global * MIX_MAX_VOLUME / 10000));
    const int right = 127 + play.pan * 127 / 100;
    Mix_SetPanning(index, Uint8(254 - right), Uint8(right));
}

bool Mixer::ApplyFrequency(int index, const Sample& sample, std::uint32_t wanted) {
    Play& play = plays[index];
    if (!audio_open || wanted == play.frequency) {
        return true;
    }
    // The sample's PCM is held at the device rate; read as if it had been recorded at
    // device rate x speed, converting it back to the device rate changes its speed.
    const double speed = double(wanted) / double(sample.frequency ? sample.frequency : 1);
    std::shared_ptr<Pcm> pcm = sample.pcm;
    if (speed < 0.999 || speed > 1.001) {
        if (format != AUDIO_S16SYS || speed < 0.05 || speed > 20) {
            return false;
        }
        pcm = Convert(sample.pcm->bytes, std::uint32_t(double(frequency) * speed),
                      std::uint32_t(output_channels), false);
        if (!pcm) {
            return false;
        }
    }
    // The mixer reads the chunk on its own thread: halt before the chunk may be freed.
    const bool wasPlaying = Mix_Playing(index) != 0;
    Mix_HaltChannel(index);
    play.pcm = std::move(pcm);
    play.frequency = wanted;
    if (wasPlaying) {
        Mix_PlayChannel(index, &play.pcm->chunk, play.loop ? -1 : 0);
    }
    return true;
}

void QuitAudio() {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // SDL keeps what its start made (its hints among them) until SDL_Quit, even once every
    // part of it is shut. This library goes with the module that loaded it, and SDL with
    // it: without SDL_Quit each loading of the module would leave those blocks behind.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
        SDL_Quit();
    }
}

void Mixer::Reset() {
    if (audio_open) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        QuitAudio();
    }
    for (Play& play : plays) {
        play = Play{};
    }
    samples.clear();
    streams.clear();
    pending.reset();
    initialised = false;
    audio_open = false;
}

} // namespace sound
