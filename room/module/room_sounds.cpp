/*
 * Plays a named effect from the loaded resources on a channel and reports the outcome to the room
 * log. Each successful play gets a line, and a failing name gets one line the first time it fails.
 * The reason is taken from the sound engine's state when the line is written. Nothing is logged
 * when the log is null or disabled, but the channel is still returned.
 */
#include "room/module/room_sounds.h"

#include "engine/resources/resource_manager.h"
#include "engine/sound/sound_system.h"
#include "room/core/room_log.h"

namespace room::module {

namespace {

constexpr int kVolume = 100;
constexpr int kPan = 0;
constexpr float kOwnSpeed = 1.0f;
constexpr bool kOnce = false;

// Why nothing sounded, for the room log.
const char* UnplayedReason(const engine::SoundEffect* effect) {
    if (!engine::SoundIsStarted()) {
        return "the engine runs without sound";
    }
    if (engine::SoundIsSilent()) {
        return "no sound device";
    }
    // With sound started and a device present, a missing effect means the name is unknown; a found
    // effect that got channel 0 means it could not be given a channel.
    return effect ? "no free channel" : "no such effect";
}

} // namespace

std::uint32_t RoomSounds::Play(const char* name, RoomLog* log) {
    if (!name) {
        return 0;
    }
    const engine::SoundEffect* effect = engine::GetEffect(name);
    const std::uint32_t channel =
        effect ? engine::PlayEffectEx(*effect, kVolume, kPan, kOwnSpeed, kOnce) : 0;
    if (!log || !log->Enabled()) {
        return channel;
    }
    if (channel != 0) {
        log->Line("SOUND: name=" + std::string(name) + " channel=" + std::to_string(channel));
    } else if (reported_unplayed_.insert(name).second) {
        log->Line("SOUND: name=" + std::string(name) + " not played: " + UnplayedReason(effect));
    }
    return channel;
}

} // namespace room::module
