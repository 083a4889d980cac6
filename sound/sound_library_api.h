/*
 * Defines what the engine and the sound library share: the handle type, the flag, option and state
 * numbers, the two info records and one C function pointer type per bound export. The exported
 * functions in sound_library.cpp follow these signatures, and the engine binds them by name, so
 * argument order and widths must agree on both sides. Flags are bit masks combined with |, while
 * config options and activity states are plain values.
 */
#pragma once

// The functions that the engine binds by name from the sound library (Sound.so), with
// their argument and result conventions. Handles are 32-bit numbers, 0 meaning none;
// BOOL-like results are 1 for success and 0 for failure.
#include <cstdint>

namespace sound_api {

using Handle = std::uint32_t;

// High 16 bits of the version the engine accepts (2.3).
inline constexpr std::uint32_t kVersion = 0x02030000;

// Flags and options.
inline constexpr std::uint32_t kSample8Bits = 0x1;
// Set by BASS_ChannelGetInfo when the output has one channel.
inline constexpr std::uint32_t kSampleMono = 0x2;
// Read when a sample's play is taken, when a stream first plays, and by BASS_ChannelSetFlags.
inline constexpr std::uint32_t kSampleLoop = 0x4;
// Lets BASS_SampleGetChannel give the quietest play's channel to a new one once max_plays are
// busy.
inline constexpr std::uint32_t kSampleOverrideLowestVolume = 0x10000;
// A decode stream is read with BASS_ChannelGetData and positioned with BASS_ChannelSetPosition;
// BASS_ChannelPlay refuses it.
inline constexpr std::uint32_t kStreamDecode = 0x200000;
// Options for BASS_SetConfig, each a volume from 0 to 100.
inline constexpr std::uint32_t kConfigSampleVolume = 4;
inline constexpr std::uint32_t kConfigStreamVolume = 5;
inline constexpr std::uint32_t kConfigMusicVolume = 6;
// Results of BASS_ChannelIsActive; unknown handles and the silent device report stopped.
inline constexpr std::uint32_t kActiveStopped = 0;
inline constexpr std::uint32_t kActivePlaying = 1;
inline constexpr std::uint32_t kActivePaused = 3;

// Filled by BASS_SampleGetInfo in this field order.
struct SampleInfo {
    std::uint32_t frequency;
    std::uint32_t volume; // 0..100
    std::int32_t pan;     // -100..100
    std::uint32_t flags;
    // Size of the decoded or converted PCM, not of the source file.
    std::uint32_t length; // bytes
    // Plays allowed at once before BASS_SampleGetChannel refuses or reuses one.
    std::uint32_t max_plays;
    std::uint32_t channels;
};

// Filled by BASS_ChannelGetInfo with the output's frequency and channel count, whatever the
// source.
struct ChannelInfo {
    std::uint32_t frequency;
    std::uint32_t channels;
    std::uint32_t flags;
    // Always 0 from this library.
    std::uint32_t kind;
};

extern "C" {
using GetVersionFn = std::uint32_t (*)();
using GetDeviceDescriptionFn = const char* (*)(std::uint32_t device);
using InitFn = int (*)(int device, std::uint32_t frequency, std::uint32_t flags, void* window,
                       const void* classId);
using SimpleFn = int (*)();
using SetConfigFn = std::uint32_t (*)(std::uint32_t option, std::uint32_t value);
using SampleLoadFn = Handle (*)(int memory, const void* file, std::uint64_t offset,
                                std::uint32_t length, std::uint32_t max_plays, std::uint32_t flags);
using SampleCreateFn = void* (*)(std::uint32_t length, std::uint32_t frequency,
                                 std::uint32_t channels, std::uint32_t max_plays,
                                 std::uint32_t flags);
using SampleCreateDoneFn = Handle (*)();
using SampleGetInfoFn = int (*)(Handle sample, SampleInfo* info);
using SampleGetChannelFn = Handle (*)(Handle sample, int onlyNew);
using HandleFn = int (*)(Handle handle);
using MusicLoadFn = Handle (*)(int memory, const void* file, std::uint64_t offset,
                               std::uint32_t length, std::uint32_t flags, std::uint32_t frequency);
using HandleValueFn = std::uint32_t (*)(Handle handle);
using MusicSetAttributeFn = std::uint32_t (*)(Handle music, std::uint32_t attribute,
                                              std::uint32_t value);
using MusicGetAttributeFn = std::uint32_t (*)(Handle music, std::uint32_t attribute);
using StreamCreateFileFn = Handle (*)(int memory, const void* file, std::uint64_t offset,
                                      std::uint64_t length, std::uint32_t flags);
using ChannelGetInfoFn = int (*)(Handle channel, ChannelInfo* info);
using ChannelGetAttributesFn = int (*)(Handle channel, std::uint32_t* frequency,
                                       std::uint32_t* volume, int* pan);
using ChannelSetAttributesFn = int (*)(Handle channel, int frequency, int volume, int pan);
using ChannelSlideAttributesFn = int (*)(Handle channel, int frequency, int volume, int pan,
                                         std::uint32_t milliseconds);
using ChannelSetFlagsFn = int (*)(Handle channel, std::uint32_t flags);
using ChannelGetDataFn = std::uint32_t (*)(Handle channel, void* buffer, std::uint32_t length);
using ChannelPlayFn = int (*)(Handle channel, int restart);
using ChannelGetLengthFn = std::uint64_t (*)(Handle channel);
using ChannelSetPositionFn = int (*)(Handle channel, std::uint64_t position);
using ChannelSeconds2BytesFn = std::uint64_t (*)(Handle channel, float seconds);
using ChannelBytes2SecondsFn = float (*)(Handle channel, std::uint64_t bytes);
}

} // namespace sound_api
