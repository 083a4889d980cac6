// Sound.so under SDL's dummy audio driver, through the engine's binding: effects with at
// most four plays at once, volume, pan and loop, streams, running silently without a
// device, and the fallback that builds a sample from a decoding stream.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/animation/animation_player.h"
#include "engine/log/engine_log.h"
#include "engine/resources/resource_manager.h"
#include "engine/sound/sound_system.h"
#include "engine/testing/scratch_folder.h"
#include "engine/ui/tests/element_test_support.h"
#include "engine/ui/ui_button.h"
#include "sound/sound_library_api.h"

namespace {

using namespace std::chrono_literals;
using sound_api::Handle;

// LibraryFunction opens this path with RTLD_NOLOAD, so it must name the very file the engine
// loaded in StartSound, or every lookup in the fixture returns null and SetUp fails.
const std::string kSoundLibrary = std::string(LOBBY_STAGE_DIR) + "/Lobby/Sound.so";
const std::string kFakeLibrary = std::string(LOBBY_FAKE_SOUND_DIR) + "/FakeSound.so";

// Writes the four bytes low byte first, as RIFF fields are little-endian: 0x12345678 goes out as
// 78 56 34 12.
void Put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out += char((v >> (8 * i)) & 0xFF);
    }
}
// The same little-endian order for a 16-bit field: 0x0102 goes out as 02 01.
void Put16(std::string& out, std::uint16_t v) {
    out += char(v & 0xFF);
    out += char(v >> 8);
}

// A RIFF WAVE file of 16-bit PCM, written field by field: a square wave of `millis`.
std::string Wave(int millis, int rate = 22050, int channels = 1) {
    // Multiplying before dividing keeps short clips exact: 22050 Hz for 60 ms gives 1323 frames,
    // and 3000 ms gives 66150 frames, 132300 data bytes in mono.
    const std::uint32_t frames = std::uint32_t(rate) * std::uint32_t(millis) / 1000;
    const std::uint32_t dataBytes = frames * std::uint32_t(channels) * 2;
    std::string out = "RIFF";
    // 36 counts what follows this size field up to the samples: "WAVE" (4), the fmt chunk header
    // and body (8 + 16) and the data chunk header (8).
    Put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, std::uint16_t(channels));
    Put32(out, std::uint32_t(rate));
    // Byte rate and block align follow from 16-bit samples: 22050 Hz mono gives 44100 bytes a
    // second and 2 bytes a frame.
    Put32(out, std::uint32_t(rate * channels * 2));
    Put16(out, std::uint16_t(channels * 2));
    Put16(out, 16);
    out += "data";
    Put32(out, dataBytes);
    for (std::uint32_t i = 0; i < frames * std::uint32_t(channels); ++i) {
        // The value flips every 50 interleaved samples, so stereo flips every 25 frames; 0xE000
        // read as signed 16-bit is -8192, the negative of 0x2000.
        Put16(out, (i / 50) % 2 ? 0x2000 : 0xE000);
    }
    return out;
}

// Waits up to `limit` for `done`.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    // done() is checked before the deadline on each pass, so a condition already true returns at
    // once; polling every 10 ms keeps the wait short.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The engine log of one test, written to a scratch folder and read back.
class LogCapture {
  public:
    // The log goes into this test's own scratch folder, and the destructor closes it, so one
    // capture never sees another test's lines.
    LogCapture() { engine::CreateLog("sound", false, false, folder_.slash()); }
    ~LogCapture() { engine::CloseLog(); }
    bool Contains(const std::string& text) {
        std::string all;
        // Every file in the folder is read and joined, so Contains does not depend on the name the
        // engine gives its log file.
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            all += engine::test::ReadWholeFile(entry.path());
        }
        return all.find(text) != std::string::npos;
    }

  private:
    engine::test::ScratchFolder folder_;
};

// A function of the library the engine has loaded (the same copy, found again by path).
template <typename Fn> Fn LibraryFunction(const std::string& library, const char* name) {
    // RTLD_NOLOAD never loads a second copy: it only returns a handle when the library is already
    // mapped, so the function found is the one holding the engine's state.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) {
        return nullptr;
    }
    auto function = reinterpret_cast<Fn>(dlsym(handle, name));
    dlclose(handle); // drops only the reference taken here
    return function;
}

class SoundOnDummyDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        // Set before StartSound so SDL opens its dummy driver, which consumes audio in real time
        // without hardware; plays therefore still end on their own.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(engine::StartSound(kSoundLibrary.c_str(), 44100), 1);
        // Not silent means the device really opened, so the tests below exercise the mixer rather
        // than the no-sound mode.
        ASSERT_FALSE(engine::SoundIsSilent());
        // These functions are looked up directly so a test can ask the library about a channel
        // without going through the engine.
        isActive_ =
            LibraryFunction<std::uint32_t (*)(Handle)>(kSoundLibrary, "BASS_ChannelIsActive");
        get_attributes_ = LibraryFunction<sound_api::ChannelGetAttributesFn>(
            kSoundLibrary, "BASS_ChannelGetAttributes");
        play_ = LibraryFunction<sound_api::ChannelPlayFn>(kSoundLibrary, "BASS_ChannelPlay");
        ASSERT_TRUE(isActive_ && get_attributes_ && play_);
    }
    // StoppingTheSoundShutsSdlWhole stops the sound itself, so this second StopSound has to cope
    // with sound already stopped.
    void TearDown() override { engine::StopSound(); }

    // Only the playing state counts: a paused, stalled or stopped channel reads as not playing.
    bool Playing(Handle channel) const { return isActive_(channel) == sound_api::kActivePlaying; }
    int CountPlaying(const std::vector<Handle>& channels) const {
        int playing = 0;
        for (Handle channel : channels) {
            playing += Playing(channel) ? 1 : 0;
        }
        return playing;
    }

    std::uint32_t (*isActive_)(Handle) = nullptr;
    sound_api::ChannelGetAttributesFn get_attributes_ = nullptr;
    sound_api::ChannelPlayFn play_ = nullptr;
};

// A three-second clip cannot end during the loop, so the running count can only change through the
// per-effect limit: 1, 2, 3, 4, 4, 4 for six plays.
TEST_F(SoundOnDummyDevice, AnEffectPlaysAtMostFourTimesAtOnce) {
    const std::string long_ = Wave(3000);
    auto effect = engine::LoadEffect(long_.data(), long_.size());
    auto other = engine::LoadEffect(long_.data(), long_.size());
    ASSERT_TRUE(effect && other);
    std::vector<Handle> channels;
    for (int i = 0; i < 6; ++i) {
        channels.push_back(engine::PlayEffect(*effect));
        ASSERT_NE(channels.back(), 0u) << i;
        EXPECT_EQ(CountPlaying(channels), std::min(i + 1, 4)) << i;
    }
    // The newest play always sounds: an older one made way for it.
    EXPECT_TRUE(Playing(channels.back()));
    // The limit is per effect: another effect still gets channels.
    const Handle second = engine::PlayEffect(*other);
    EXPECT_TRUE(Playing(second));
    EXPECT_EQ(CountPlaying(channels), 4);
    // Freeing an effect stops all its plays while the other effect's play goes on.
    engine::FreeEffect(*effect);
    EXPECT_EQ(CountPlaying(channels), 0);
    EXPECT_TRUE(Playing(second));
    engine::FreeEffect(*other);
}

TEST_F(SoundOnDummyDevice, VolumePanAndLoop) {
    const std::string blip = Wave(60);
    auto effect = engine::LoadEffect(blip.data(), blip.size());
    ASSERT_TRUE(effect);
    struct Case {
        int volume, pan;
        bool loop;
    };
    // The cases reach the extremes: volume 0 still gets a channel, and pans of -100 and 100 are
    // kept as given.
    const Case cases[] = {{40, -30, true}, {100, 100, false}, {0, -100, true}, {75, 0, false}};
    std::vector<std::pair<Handle, bool>> plays;
    for (const Case& c : cases) {
        const Handle channel = engine::PlayEffectEx(*effect, c.volume, c.pan, 1.0f, c.loop);
        ASSERT_NE(channel, 0u);
        std::uint32_t frequency = 0, volume = 0;
        int pan = 0;
        ASSERT_EQ(get_attributes_(channel, &frequency, &volume, &pan), 1);
        EXPECT_EQ(volume, std::uint32_t(c.volume));
        EXPECT_EQ(pan, c.pan);
        plays.emplace_back(channel, c.loop);
    }
    // A 60 ms blip ends unless it loops.
    ASSERT_TRUE(WaitFor(
        [&] {
            // True once every non-looping play has stopped; looping plays are ignored here and
            // checked afterwards.
            for (const auto& [channel, loop] : plays) {
                if (!loop && Playing(channel)) {
                    return false;
                }
            }
            return true;
        },
        2s));
    // After the 60 ms blips have ended, exactly the looping plays remain.
    for (const auto& [channel, loop] : plays) {
        EXPECT_EQ(Playing(channel), loop);
    }
    engine::FreeEffect(*effect);
}

TEST_F(SoundOnDummyDevice, SpeedScalesTheSampleFrequency) {
    const std::string wave = Wave(400);
    auto effect = engine::LoadEffect(wave.data(), wave.size());
    ASSERT_TRUE(effect);
    const auto length =
        LibraryFunction<std::uint64_t (*)(Handle)>(kSoundLibrary, "BASS_ChannelGetLength");
    const auto sampleInfo =
        LibraryFunction<sound_api::SampleGetInfoFn>(kSoundLibrary, "BASS_SampleGetInfo");
    ASSERT_TRUE(length && sampleInfo);
    sound_api::SampleInfo info{};
    ASSERT_EQ(sampleInfo(effect->sample, &info), 1);
    // The sample's own length in bytes, the base the resampled channels are compared with.
    const double ownLength = double(length(effect->sample));
    ASSERT_GT(ownLength, 0);
    for (float speed : {0.5f, 1.0f, 1.5f, 2.0f}) {
        const Handle channel = engine::PlayEffectEx(*effect, 100, 0, speed, false);
        ASSERT_NE(channel, 0u) << speed;
        std::uint32_t frequency = 0, volume = 0;
        int pan = 0;
        ASSERT_EQ(get_attributes_(channel, &frequency, &volume, &pan), 1);
        // The reported frequency is the sample's rate times speed, truncated: a 22050 Hz sample at
        // speed 1.5 would report 33075.
        EXPECT_EQ(frequency, std::uint32_t(float(info.frequency) * speed)) << speed;
        // Played faster, the same sound lasts proportionally less.
        EXPECT_NEAR(double(length(channel)) / ownLength, 1.0 / speed, 0.01) << speed;
        EXPECT_TRUE(Playing(channel)) << speed;
    }
    engine::FreeEffect(*effect);
}

// Speeds the library cannot play, NaN among them, are refused before they become a
// frequency; the slowest and fastest it can play are accepted.
TEST_F(SoundOnDummyDevice, SpeedsOutsideThePlayableRangeAreRefused) {
    const std::string wave = Wave(100);
    auto effect = engine::LoadEffect(wave.data(), wave.size());
    ASSERT_TRUE(effect);
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float speed;
        bool plays;
    };
    // The accepted range is 0.05 to 20, the same bounds Mixer::ApplyFrequency enforces; NaN fails
    // every comparison, so it has to be refused explicitly rather than by range checks.
    const Case cases[] = {{std::numeric_limits<float>::quiet_NaN(), false},
                          {inf, false},
                          {-inf, false},
                          {1e30f, false},
                          {20.5f, false},
                          {0.0f, false},
                          {-1.0f, false},
                          {0.04f, false},
                          {0.05f, true},
                          {20.0f, true}};
    for (const Case& c : cases) {
        const Handle channel = engine::PlayEffectEx(*effect, 100, 0, c.speed, false);
        EXPECT_EQ(channel != 0, c.plays) << c.speed;
    }
    engine::FreeEffect(*effect);
}

TEST_F(SoundOnDummyDevice, StreamsFromMemoryAndFromFiles) {
    // Stereo at 44100 Hz, so the device format needs no conversion; the copy taken next reveals
    // any write into the caller's block.
    const std::string wave = Wave(500, 44100, 2);
    const std::string before = wave;
    auto fromMemory = engine::LoadStream(wave.data(), wave.size());
    ASSERT_TRUE(fromMemory);
    // The stream plays straight from the caller's memory, and the comparison with the copy below
    // shows it was left unchanged.
    EXPECT_TRUE(fromMemory->buffer.empty()); // the caller keeps its block
    EXPECT_EQ(play_(fromMemory->stream, 1), 1);
    EXPECT_TRUE(Playing(fromMemory->stream));
    EXPECT_EQ(engine::FreeStream(*fromMemory), 1);
    EXPECT_EQ(wave, before);

    engine::test::ScratchFolder folder;
    const std::string path = folder.slash() + "music.wav";
    engine::test::WriteWholeFile(path, wave);
    auto fromFile = engine::LoadStream(path.c_str());
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->buffer, wave); // the engine's copy lives as long as the stream
    EXPECT_EQ(engine::FreeStream(*fromFile), 1);
    // Freeing the stream also releases the copy the engine read from the file.
    EXPECT_TRUE(fromFile->buffer.empty());
}

// The logged size is the length of the text: "not a sound at all" is 18 bytes.
TEST_F(SoundOnDummyDevice, DataThatIsNoSoundIsRefusedAndLogged) {
    LogCapture log;
    const std::string garbage = "not a sound at all";
    EXPECT_FALSE(engine::LoadStream(garbage.data(), garbage.size()));
    EXPECT_TRUE(log.Contains("Can't load stream! memory size = 18"));
    EXPECT_FALSE(engine::LoadStream("/no/such/folder/music.wav"));
    EXPECT_TRUE(log.Contains("Can't load stream! filename = /no/such/folder/music.wav"));
    EXPECT_FALSE(engine::LoadEffect(garbage.data(), garbage.size()));
    EXPECT_TRUE(log.Contains("Can't load effect! memory size = 18"));
    // Thirty bytes end partway through the fmt chunk (12 RIFF bytes, 8 for its header, 10 of its
    // 16), so the header itself is incomplete.
    const std::string truncated = Wave(100).substr(0, 30);
    EXPECT_FALSE(engine::LoadEffect(truncated.data(), truncated.size()));
}

// Sound.so and SDL go with the module that started the sound: SDL's own blocks (its hints
// among them) are freed with it, or each loading of the module would leave them behind.
TEST_F(SoundOnDummyDevice, StoppingTheSoundShutsSdlWhole) {
    // The handle taken here keeps SDL mapped after StopSound unloads Sound.so, so getHint can
    // still be called once the sound has stopped.
    void* sdl = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(sdl, nullptr);
    auto setHint = reinterpret_cast<int (*)(const char*, const char*)>(::dlsym(sdl, "SDL_SetHint"));
    auto getHint = reinterpret_cast<const char* (*)(const char*)>(::dlsym(sdl, "SDL_GetHint"));
    ASSERT_TRUE(setHint && getHint);
    // SDL_Quit clears every hint, so a hint set now and gone after StopSound shows that QuitAudio
    // reached SDL_Quit.
    ASSERT_EQ(setHint("LOBBY_SOUND_TEST_MARK", "1"), 1);
    ASSERT_NE(getHint("LOBBY_SOUND_TEST_MARK"), nullptr);
    engine::StopSound();
    EXPECT_EQ(getHint("LOBBY_SOUND_TEST_MARK"), nullptr);
    ::dlclose(sdl);
}

TEST(SoundWithoutDevice, RunsSilentlyAndCreatesNothing) {
    LogCapture log;
    // An unknown driver makes opening the device fail; the start still succeeds but falls back to
    // no sound.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ASSERT_EQ(engine::StartSound(kSoundLibrary.c_str(), 44100), 1);
    EXPECT_TRUE(engine::SoundIsSilent());
    EXPECT_TRUE(log.Contains("Sound system init failed, using no sound!"));
    EXPECT_EQ(engine::StartSound(kSoundLibrary.c_str(), 44100), 1); // loaded once
    const std::string wave = Wave(100);
    // In no-sound mode Mixer::Decode returns null while the device is closed, so nothing can be
    // loaded.
    EXPECT_FALSE(engine::LoadEffect(wave.data(), wave.size()));
    EXPECT_FALSE(engine::LoadStream(wave.data(), wave.size()));
    engine::StopSound();
    EXPECT_FALSE(engine::SoundIsStarted());
}

TEST(SoundLibraryBinding, MissingLibraryFailsTheStart) {
    LogCapture log;
    // A library that cannot be loaded fails the start with 0, is logged, and leaves the sound
    // unstarted.
    EXPECT_EQ(engine::StartSound("/no/such/folder/Sound.dll", 44100), 0);
    EXPECT_TRUE(log.Contains("Can't load sound module /no/such/folder/Sound.dll!"));
    EXPECT_FALSE(engine::SoundIsStarted());
}

TEST(SoundLibraryBinding, ASampleFromAStreamHoldsEveryByteCopied) {
    ASSERT_EQ(engine::StartSound(kFakeLibrary.c_str(), 44100), 1);
    // Mono 8-bit data, longer than one block the library hands out.
    std::string data(10007, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        // A changing byte pattern makes memcmp catch blocks that were dropped, repeated or
        // misplaced, not just a wrong length.
        data[i] = char(i * 7);
    }
    auto effect = engine::LoadEffect(data.data(), data.size());
    ASSERT_TRUE(effect);
    const auto created_length =
        LibraryFunction<std::uint32_t (*)()>(kFakeLibrary, "FakeSoundCreatedLength");
    const auto created_channels =
        LibraryFunction<std::uint32_t (*)()>(kFakeLibrary, "FakeSoundCreatedChannels");
    const auto sampleBytes =
        LibraryFunction<const std::uint8_t* (*)()>(kFakeLibrary, "FakeSoundSampleBytes");
    const auto stream_open = LibraryFunction<int (*)()>(kFakeLibrary, "FakeSoundStreamStillOpen");
    const auto sample_done = LibraryFunction<int (*)()>(kFakeLibrary, "FakeSoundSampleDone");
    ASSERT_TRUE(created_length && created_channels && sampleBytes && stream_open && sample_done);
    // 10007 bytes are read in blocks of 4000, 4000 and 2007, so every block, including the short
    // last one, must be added up.
    ASSERT_EQ(created_length(), data.size());
    EXPECT_EQ(created_channels(), 1u);
    EXPECT_EQ(std::memcmp(sampleBytes(), data.data(), data.size()), 0);
    EXPECT_EQ(sample_done(), 1);
    EXPECT_EQ(stream_open(), 0); // the decoding stream was freed
    engine::StopSound();
}

// Frame sounds go through the engine's binding: the stand-in library counts the plays.
TEST(SoundLibraryBinding, FramesPlayTheirSoundsUnlessSilentOrSuppressed) {
    ASSERT_EQ(engine::StartSound(kFakeLibrary.c_str(), 44100), 1);
    const auto plays = LibraryFunction<int (*)()>(kFakeLibrary, "FakeSoundPlays");
    ASSERT_TRUE(plays);
    const std::string sound(1000, '\x40');
    ASSERT_EQ(
        engine::AddResource(engine::ResourceKind::Effect, "SndClick", sound.data(), sound.size()),
        1);
    const std::string png = engine::test::ReadWholeFile(
        std::string(LOBBY_SOURCE_DIR) + "/engine/resources/tests/data/textures/rgba.png");
    ASSERT_EQ(engine::AddResource(engine::ResourceKind::Texture, "SndTex", png.data(), png.size()),
              1);
    // Frames 0 and 2 carry the effect; frame 2 names it with the PUBLIC. prefix and still plays
    // the same resource.
    const std::string script = R"(<animation>
        <aniframe texture="SndTex" sleep="0" effect="SndClick"/>
        <aniframe texture="SndTex" sleep="0"/>
        <aniframe texture="SndTex" sleep="0" effect="PUBLIC.SndClick"/>
      </animation>)";
    ASSERT_EQ(engine::AddResource(engine::ResourceKind::Animation, "SndAnim", script.data(),
                                  script.size()),
              1);
    engine::AnimationPlayer player;
    ASSERT_EQ(engine::BuildAnimationFrames(player, "SndAnim", 0, 0), 1);

    struct Step {
        const char* what;
        std::function<void()> action;
        int new_plays;
    };
    // Each step runs from the previous step's frame, so the order matters: the forced step repeats
    // frame 0, which the suppressed step had just set.
    const Step steps[] = {
        {"a frame with a sound", [&] { player.SetFrame(2, false, false); }, 1},
        {"a frame without", [&] { player.SetFrame(1, false, false); }, 0},
        {"suppressed by the window", [&] { player.SetFrame(0, true, false); }, 0},
        {"the same frame forced again", [&] { player.SetFrame(0, false, true); }, 1},
        {"silent play mode",
         [&] {
             player.SetPlayMode(-1, 2, true);
             player.Advance(false); // 0 -> 2
         },
         0},
        {"playing with sound",
         [&] {
             player.SetPlayMode(-1, 1, false);
             // Of the three moves, only landing on frames 0 and 2 plays the effect, which makes
             // the expected 2.
             player.Advance(false); // 2 -> 0
             player.Advance(false); // 0 -> 1
             player.Advance(false); // 1 -> 2
         },
         2},
    };
    for (const Step& step : steps) {
        const int before = plays();
        step.action();
        EXPECT_EQ(plays() - before, step.new_plays) << step.what;
    }
    engine::StopSound();
}

// A window that may mute the frame sounds of its controls.
class MutingRoot : public engine::testing::TestRoot {
  public:
    // Lets each case decide whether the window mutes its controls' frame sounds.
    bool MutesFrameSounds() const override { return mutes; }
    bool mutes = false;
};

// Every frame of the button carries the effect, so each count tells which state changes
// were allowed to sound: only entering and pressing do, and only when nothing silences them.
TEST(SoundLibraryBinding, ButtonStatesSoundOnEnterAndPressUnlessMutedOrSilent) {
    ASSERT_EQ(engine::StartSound(kFakeLibrary.c_str(), 44100), 1);
    const auto plays = LibraryFunction<int (*)()>(kFakeLibrary, "FakeSoundPlays");
    ASSERT_TRUE(plays);
    const std::string sound(1000, '\x40');
    auto effect = engine::LoadEffect(sound.data(), sound.size());
    ASSERT_TRUE(effect);

    using E = engine::MouseEvent;
    struct Step {
        E event;
        int x, y;
    };
    const Step enter{E::Move, 15, 15}, press{E::LeftDown, 15, 15}, release{E::LeftUp, 15, 15},
        leave{E::Move, 150, 80};
    struct Case {
        const char* what;
        bool window_mutes;
        bool silent;
        bool enabled;
        std::vector<Step> steps;
        int new_plays;
    };
    const Case cases[] = {
        {"entering", false, false, true, {enter}, 1},
        {"entering and pressing", false, false, true, {enter, press}, 2},
        {"release and leave stay quiet", false, false, true, {enter, press, release, leave}, 2},
        {"the window mutes its controls", true, false, true, {enter, press, release}, 0},
        {"the picture plays silently", false, true, true, {enter, press}, 0},
        {"a disabled button", false, false, false, {enter, press}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MutingRoot root;
        root.mutes = c.window_mutes;
        engine::testing::FrameStore store;
        std::vector<engine::PictureFrame> frames;
        // Every frame gets the effect, so any state change that is allowed to sound adds exactly
        // one play.
        for (std::uint32_t colour : {0xFF101010u, 0xFF202020u, 0xFF303030u, 0xFF404040u}) {
            frames.push_back(store.Solid(40, 20, colour));
            frames.back().effect = effect.get();
        }
        auto made = std::make_unique<engine::Button>();
        made->Create("ok", 40, 20, nullptr);
        made->SetPictureFrames(std::move(frames), 40, 20, false, engine::PictureKind::Animation,
                               "T.Btn", true);
        // At (10, 10) the 40 by 20 button covers x 10 to 50 and y 10 to 30: (15, 15) is inside it
        // and (150, 80) is outside, which makes the last step a leave.
        engine::Button* button = root.AddChild(std::move(made), 10, 10);
        button->SetPlayMode(0, 1, c.silent);
        const int before = plays();
        // Enabled or disabled before any mouse event, so a disabled button never enters the states
        // that sound.
        button->Enable(c.enabled);
        for (const Step& step : c.steps) {
            root.Mouse(step.event, step.x, step.y);
        }
        // A new root, store and button for each case keeps the counts separate; only the plays
        // made during this case's steps are counted.
        EXPECT_EQ(plays() - before, c.new_plays);
    }
    engine::StopSound();
}

} // namespace
