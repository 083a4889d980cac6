// The login panel module closed by its host right after its last call, as the lobby does
// at its end: nothing the module handed the main loop (its web pages' start, its dialog's
// tasks) may be left there to run after the library is gone.
#include "panel/login_panel_object.h"
#include "panel/panel_module.h"
#include "platform/module.h"
#include "platform/text/code_page.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

const std::string kModulePath = std::string(LOBBY_STAGE_DIR) + "/Lobby/Panels/Ostrel.so";

bool StillMapped(const std::string& path) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) {
        ::dlclose(handle);
    }
    return handle != nullptr;
}

TEST(OstrelUnload, NothingOfTheModuleIsLeftOnTheMainLoopOnceItIsClosed) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        GTEST_SKIP() << "needs an X display (scripts/with-display.sh)";
    }
    ASSERT_TRUE(platform::StartWindowSystem(platform::Backend::Gtk));
    // The lobby links WebKit itself, so closing a module never unloads it under its threads.
    ASSERT_NE(::dlopen("libwebkit2gtk-4.1.so.0", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE), nullptr);
    platform::RegisterWindowClass(
        platform::WindowClass{"UnloadHost", platform::DefaultWindowProcedure});
    platform::WindowHandle host = platform::CreateWindow(platform::WindowCreation{
        "UnloadHost", "Lobby", platform::kStyleCaption, platform::Rect{0, 0, 200, 80}});
    ASSERT_NE(host, nullptr);
    {
        platform::Module module(kModulePath);
        ASSERT_TRUE(module.IsLoaded()) << module.Error();
        auto init = module.SymbolAs<panel::PanelModelInitFunction>(panel::kPanelModelInitName);
        auto create =
            module.SymbolAs<panel::PanelInterfaceCreateFunction>(panel::kPanelInterfaceCreateName);
        auto exit = module.SymbolAs<panel::PanelModelExitFunction>(panel::kPanelModelExitName);
        ASSERT_TRUE(init && create && exit);
        ASSERT_EQ(init(), 1);
        auto* login = static_cast<panel::LoginPanelObject*>(create());
        ASSERT_NE(login, nullptr);
        const std::string folder = std::string(LOBBY_STAGE_DIR) + "/Lobby/";
        ASSERT_NE(login->CreatePanelWindow(platform::Utf8ToGbk("登录对话框").c_str(), host, 0,
                                           folder.c_str()),
                  nullptr);
        login->Move(100, 100, 398, 354);
        // Each page's browser is started from the loop, later.
        login->SetPage(0, "about:blank");
        login->SetPage(1, "about:blank");
        login->ShowLogin(1, 0);
        // No loop runs between the host's last calls, as at the lobby's end.
        login->Destroy();
        EXPECT_EQ(exit(), 1);
    }
    // Closed for real, not kept loaded because work was still waiting.
    EXPECT_FALSE(StillMapped(kModulePath));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < until) {
        platform::DispatchWaitingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    platform::DestroyWindow(host);
    platform::UnregisterWindowClass("UnloadHost");
    platform::StopWindowSystem();
}

} // namespace
