// The room's sounds through the engine and the real Sound.so under SDL's dummy audio
// driver, from the room's own skin pack as the room module lists it: the invitation chime
// sounds once at full volume, centred and at its own speed; what cannot sound plays nothing
// and is logged once.

#include "room/module/room_sounds.h"

#include "engine/files/resource_files.h"
#include "engine/resources/resource_manager.h"
#include "engine/sound/sound_system.h"
#include "engine/testing/scratch_folder.h"
#include "room/actions/room_actions.h"
#include "room/core/room_log.h"
#include "sound/sound_library_api.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using sound_api::Handle;

// StartSound and the dlopen lookups use this one path, so the lookups reach the library copy the
// engine loaded.
const std::string kSoundLibrary = std::string(LOBBY_STAGE_DIR) + "/Lobby/Sound.so";

// The room's pack, attached once for the process; each test lists its resources afresh.
class RoomPack : public ::testing::Environment {
  public:
    void SetUp() override {
        const std::string pack = std::string(LOBBY_STAGE_DIR) + "/Lobby/RES/ResZarnet.dat";
        ASSERT_TRUE(engine::AttachPack(pack)) << pack;
    }
};
// Registering at static initialization hands RoomPack to gtest, which runs its SetUp once before
// the first test; with no TearDown the pack stays attached across tests.
const auto* const kPack = ::testing::AddGlobalTestEnvironment(new RoomPack);

void ListRoomResources() {
    const auto description = engine::ReadFromPacks("ResZarnet.xml");
    ASSERT_TRUE(description);
    // Each test releases all resources at its end, so the list is loaded again per test; at least
    // one entry must load.
    ASSERT_GT(engine::LoadResourceList(description->data(), description->size(), nullptr, false,
                                       engine::kDuplicatesTolerated),
              0);
}

// A function of the sound library the engine has loaded.
template <typename Fn> Fn LibraryFunction(const char* name) {
    // RTLD_NOLOAD returns a handle only if the library is already in the process, so nothing is
    // loaded here and a null result means StartSound did not load it.
    void* handle = dlopen(kSoundLibrary.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) {
        return nullptr;
    }
    auto function = reinterpret_cast<Fn>(dlsym(handle, name));
    dlclose(handle); // drops only the reference taken here
    return function;
}

// The room log of one test, read back after a flush.
class ScratchLog {
  public:
    room::RoomLog& log() { return log_; }
    std::string Text() {
        log_.Flush();
        return engine::test::ReadWholeFile(folder_.path() / "zarnet.log");
    }
    int Count(const std::string& text) {
        const std::string all = Text();
        int count = 0;
        // Restarting from at + 1 also counts overlapping matches; each count flushes and rereads
        // the whole file.
        for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) {
            ++count;
        }
        return count;
    }

  private:
    engine::test::ScratchFolder folder_;
    // Declared after folder_, so the scratch folder exists before the log path is built from it.
    room::RoomLog log_{folder_.slash() + "zarnet.log"};
};

class RoomSoundsOnDummyDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        // Set before StartSound so the dummy driver is chosen; it gives a working device without
        // hardware, which is why the device must not be silent.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(engine::StartSound(kSoundLibrary.c_str(), 44100), 1);
        ASSERT_FALSE(engine::SoundIsSilent());
        ListRoomResources();
        isActive_ = LibraryFunction<std::uint32_t (*)(Handle)>("BASS_ChannelIsActive");
        get_attributes_ =
            LibraryFunction<sound_api::ChannelGetAttributesFn>("BASS_ChannelGetAttributes");
        sample_info_ = LibraryFunction<sound_api::SampleGetInfoFn>("BASS_SampleGetInfo");
        // All three lookups must succeed before any test calls them through the pointers.
        ASSERT_TRUE(isActive_ && get_attributes_ && sample_info_);
    }
    void TearDown() override {
        engine::ReleaseAllResources();
        engine::StopSound();
    }
    bool Playing(Handle channel) const { return isActive_(channel) == sound_api::kActivePlaying; }

    std::uint32_t (*isActive_)(Handle) = nullptr;
    sound_api::ChannelGetAttributesFn get_attributes_ = nullptr;
    sound_api::SampleGetInfoFn sample_info_ = nullptr;
};

TEST_F(RoomSoundsOnDummyDevice, TheInvitationChimeSoundsOnceAtFullVolumeCentredAtItsOwnSpeed) {
    const engine::SoundEffect* chime = engine::GetEffect(room::actions::kInvitationSound);
    ASSERT_NE(chime, nullptr) << "the room's pack lists no effect Zarnet.CallFriend";
    sound_api::SampleInfo info{};
    // The sample's own frequency is kept so the channel's frequency can be compared with it: equal
    // means speed 1.0 left the rate unchanged.
    ASSERT_EQ(sample_info_(chime->sample, &info), 1);
    ASSERT_GT(info.length, 0u);

    ScratchLog log;
    room::module::RoomSounds sounds;
    const Handle channel = sounds.Play(room::actions::kInvitationSound, &log.log());
    ASSERT_NE(channel, 0u);
    EXPECT_TRUE(Playing(channel));
    std::uint32_t frequency = 0, volume = 0;
    // Starting pan at -1 keeps an unwritten value from passing the centred check.
    int pan = -1;
    ASSERT_EQ(get_attributes_(channel, &frequency, &volume, &pan), 1);
    EXPECT_EQ(volume, 100u);
    EXPECT_EQ(pan, 0);
    EXPECT_EQ(frequency, info.frequency);
    // Not looping: the chime ends by itself.
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (Playing(channel) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(Playing(channel));
    // The trailing newline ends the match, so a channel number that is a prefix of a longer one
    // cannot count.
    EXPECT_EQ(log.Count("SOUND: name=Zarnet.CallFriend channel=" + std::to_string(channel) + "\n"),
              1);
}

TEST_F(RoomSoundsOnDummyDevice, WhatIsNoEffectPlaysNothingAndIsLoggedOnce) {
    struct Case {
        const char* name;
        const char* line;
    };
    // Each case expects the same reason: GetEffect finds no sound effect, whether the name is
    // unknown or names a texture.
    const Case cases[] = {
        {"Zarnet.NoSuchSound", "SOUND: name=Zarnet.NoSuchSound not played: no such effect\n"},
        // A texture of the same set is no sound.
        {"Zarnet.RoomBack", "SOUND: name=Zarnet.RoomBack not played: no such effect\n"},
        {"", "SOUND: name= not played: no such effect\n"},
    };
    ScratchLog log;
    room::module::RoomSounds sounds;
    for (const Case& c : cases) {
        EXPECT_EQ(sounds.Play(c.name, &log.log()), 0u) << c.name;
        // Each name is played twice; a count of 1 shows the second failure was not logged again.
        EXPECT_EQ(sounds.Play(c.name, &log.log()), 0u) << c.name;
        EXPECT_EQ(log.Count(c.line), 1) << c.name;
    }
    // A null name returns 0 before any lookup or logging.
    EXPECT_EQ(sounds.Play(nullptr, &log.log()), 0u);
    // The chime still sounds after them.
    EXPECT_NE(sounds.Play(room::actions::kInvitationSound, &log.log()), 0u);
}

TEST(RoomSoundsWithoutSound, TheChimePlaysNothingAndSaysWhyOnce) {
    struct Case {
        const char* what;
        bool start;
        const char* line;
    };
    const Case cases[] = {
        {"sound never started", false,
         "SOUND: name=Zarnet.CallFriend not played: the engine runs without sound\n"},
        {"no device could be opened", true,
         "SOUND: name=Zarnet.CallFriend not played: no sound device\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case never starts sound, so SoundIsStarted is false; the second names a driver
        // that does not exist, so sound starts but stays silent.
        if (c.start) {
            setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
            ASSERT_EQ(engine::StartSound(kSoundLibrary.c_str(), 44100), 1);
            ASSERT_TRUE(engine::SoundIsSilent());
        }
        // Resources are listed in both cases, so the logged reason comes from the sound state,
        // which UnplayedReason checks before the effect.
        ListRoomResources();
        ScratchLog log;
        room::module::RoomSounds sounds;
        EXPECT_EQ(sounds.Play(room::actions::kInvitationSound, &log.log()), 0u);
        EXPECT_EQ(sounds.Play(room::actions::kInvitationSound, &log.log()), 0u);
        EXPECT_EQ(log.Count(c.line), 1);
        // Releasing and stopping per case means the second case begins with no resources listed
        // and sound stopped.
        engine::ReleaseAllResources();
        engine::StopSound();
    }
}

} // namespace
