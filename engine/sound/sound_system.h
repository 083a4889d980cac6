#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The engine's sound: effects and streams played through the sound library that a module
// names at engine start (our Sound.so), bound function by function. Without an output
// device the engine runs silently and creates no effects or streams.
namespace engine {

struct SoundEffect {
    std::uint32_t sample = 0;
};

struct SoundStream {
    std::uint32_t stream = 0;
    // Bytes the engine read itself; they live as long as the stream.
    std::string buffer;
};

// Loads the library (null or empty: "Sound.dll" beside the engine's module; relative
// paths start at the engine's module folder) and opens the default device at `frequency`.
// 1 when the library is usable (silently when no device could be opened), else 0.
int StartSound(const char* library, int frequency);
void StopSound();
// Whether sound was started but runs without a device.
bool SoundIsSilent();
bool SoundIsStarted();

// From a file (disk first, then packs) or from memory.
std::unique_ptr<SoundEffect> LoadEffect(const char* file_name);
std::unique_ptr<SoundEffect> LoadEffect(const void* data, std::size_t size);
void FreeEffect(SoundEffect& effect);
// The channel playing the effect from its start, or 0.
std::uint32_t PlayEffect(const SoundEffect& effect);
// Volume 0..100, pan -100..100, speed as a factor of the effect's own frequency, from
// 0.05 to 20; any other speed (NaN too) plays nothing and returns 0.
std::uint32_t PlayEffectEx(const SoundEffect& effect, int volume, int pan, float speed, bool loop);

std::unique_ptr<SoundStream> LoadStream(const char* file_name);
std::unique_ptr<SoundStream> LoadStream(const void* data, std::size_t size);
int FreeStream(SoundStream& stream);

} // namespace engine
