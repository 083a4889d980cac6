// The engine's whole life in one process: start with sound and queued resources, splash
// loading from the resource manager's queue, and the release that ends everything. Its own
// test program, because the release destroys the module's resource manager for good.
#include "engine/resources/resource_manager.h"
#include "engine/sound/sound_system.h"
#include "engine/window_host/base_app.h"
#include "engine/window_host/root_window.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace engine;

namespace {

const std::string kFakeSound = std::string(LOBBY_FAKE_SOUND_DIR) + "/FakeSound.so";
const std::string kImages = std::string(LOBBY_SOURCE_DIR) + "/engine/ui/tests/data/";

std::string TextureList(const char* space, const std::vector<std::string>& files) {
    std::string xml = std::string("<resources name='") + space + "'>";
    char name = 'A';
    for (const std::string& file : files) {
        xml += "<texture filename='" + file + "' resname='" + name++ + "'/>";
    }
    return xml + "</resources>";
}

class LifeApp : public BaseApp {
  public:
    std::string queued_list;
    std::vector<std::pair<int, int>> progress;

    int LoadResources() override {
        if (queued_list.empty()) {
            return 1;
        }
        return LoadResourceList(queued_list.c_str(), queued_list.size(), nullptr, true, 0);
    }
    int CreateInterface(RootWindow*) override {
        platform::PostQuitMessage(0); // one frame is enough
        return 1;
    }
    void OnLoadProgress(RootWindow*, int stage, int percent) override {
        progress.emplace_back(stage, percent);
    }
};

// The splash test comes first: every release destroys the manager for the process.
class EngineLife : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(platform::StartWindowSystem(platform::Backend::Headless)); }
    void TearDown() override {
        EngineRelease();
        platform::StopWindowSystem();
    }
};

TEST_F(EngineLife, SplashLoadsTheManagersQueueAndTheReleaseEndsEverything) {
    LifeApp app;
    app.queued_list =
        TextureList("WhLife", {kImages + "sliced_panel_2.png", kImages + "sliced_panel_3.png",
                               kImages + "sliced_panel_4.png"});
    EngineInitRecord record;
    record.no_log = 1;
    record.sound = 1;
    record.sound_library = kFakeSound;
    ASSERT_EQ(app.EngineInit(nullptr, record), 1);
    EXPECT_EQ(PendingResourceCount(), 3);

    platform::WindowHandle window = CreateRootWindow("life", 64, 48, 0, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(RunRootWindow(window, 0, 0, 30, 1), 1);
    EXPECT_EQ(app.progress,
              (std::vector<std::pair<int, int>>{{0, 0}, {2, 33}, {2, 66}, {2, 100}, {1, 0}}));
    EXPECT_EQ(PendingResourceCount(), 0);
    ASSERT_NE(GetTexture("WhLife.C"), nullptr);

    // A queued file that is no picture ends the next splash, and that window's run.
    app.progress.clear();
    std::string broken = TextureList(
        "WhBroken", {kImages + "make_sliced_panel_goldens.py", kImages + "sliced_panel_5.png"});
    ASSERT_EQ(LoadResourceList(broken.c_str(), broken.size(), nullptr, true, 0), 1);
    platform::WindowHandle second = CreateRootWindow("second", 64, 48, 0, nullptr);
    EXPECT_EQ(RunRootWindow(second, 0, 0, 30, 1), 0);
    EXPECT_EQ(app.progress, (std::vector<std::pair<int, int>>{{0, 0}}));

    EXPECT_TRUE(SoundIsStarted());
    EXPECT_EQ(EngineRelease(), 1);
    EXPECT_EQ(FindRootWindow(window), nullptr);
    EXPECT_FALSE(platform::IsWindow(second));
    EXPECT_EQ(GetTexture("WhLife.C"), nullptr); // the manager is gone with its textures
    EXPECT_FALSE(SoundIsStarted());
}

TEST_F(EngineLife, SoundStartsOnlyFromAUsableLibrary) {
    struct Case {
        std::string library;
        int started;
    };
    const Case cases[] = {{"/nonexistent/Sound.so", 0}, {kFakeSound, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        LifeApp app;
        EngineInitRecord record;
        record.no_log = 1;
        record.sound = 1;
        record.sound_library = c.library;
        EXPECT_EQ(app.EngineInit(nullptr, record), c.started);
        EXPECT_EQ(SoundIsStarted(), c.started == 1);
        EngineRelease();
        EXPECT_FALSE(SoundIsStarted());
    }
}

} // namespace
