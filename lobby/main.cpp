// The lobby program: settles in its program folder, lets only one lobby run, binds the
// network link library, starts the engine with the lobby's resources and runs the main
// window until it closes; a self-update that asks for it restarts through the lobby shell.
#include "engine/readers/ini_file.h"
#include "engine/window_host/base_app.h"
#include "lobby/core/lobby_settings.h"
#include "lobby/frame/lobby_app.h"
#include "lobby/frame/running_lobby.h"
#include "network_link/link_library.h"
#include "platform/instance_lock.h"
#include "platform/process.h"
#include "platform/profile_ini.h"
#include "platform/program_folder.h"
#include "platform/text/code_page.h"
#include "platform/text/gbk_text.h"
#include "platform/window/dialogs.h"
#include "platform/window/window.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

constexpr char kInstanceName[] = "Sarnow";

platform::GbkText Gbk(const char* utf8) {
    return platform::GbkText::FromUtf8(utf8);
}

void Tell(const platform::GbkText& text) {
    std::fprintf(stderr, "lobby: %s\n", text.ToUtf8().c_str());
    platform::MessageBox(nullptr, text.Bytes(), Gbk("提示").Bytes(),
                         platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Warning);
}

struct InsideSettings {
    bool loaded = false;
    int start_mode = 0;
    lobby::TreeOptions tree;
};

InsideSettings ReadInside(const std::string& folder) {
    InsideSettings inside;
    engine::IniFile ini;
    if (!ini.LoadIniFile(folder + "inside.ini", 0)) {
        return inside;
    }
    inside.loaded = true;
    inside.start_mode = static_cast<int>(ini.GetIniInt("INSIDE", "STARTMODE", 0));
    inside.tree.show_game_key = ini.GetIniInt("VIMBRY", "SHOWGAMEKEY", 0) == 1;
    inside.tree.sort_node = ini.GetIniInt("VIMBRY", "SORTNODE", 0) == 1;
    return inside;
}

// A second lobby says so, brings the first one forward and ends. The window system is
// stopped first, so the message box has left the screen (and the window manager has
// settled its focus) before the running lobby is activated.
void RefuseSecondLobby(const std::string& folder) {
    Tell(Gbk("只允许运行一个游戏大厅！"));
    const std::string title = platform::ProfileGetString(folder + "Lobby.ini", "CONFIG", "TITLE",
                                                         lobby::kDefaultTitle, 256);
    const unsigned long running = lobby::FindRunningLobby(platform::GbkToUtf8(title));
    platform::StopWindowSystem();
    lobby::BringRunningLobbyForward(running);
}

int RunLobby(const std::string& folder, network_link::LinkLibrary& links,
             const InsideSettings& inside, bool& restart) {
    std::vector<platform::Module> ended_modules;
    lobby::FrameContext context;
    context.program_folder = folder;
    context.ended_modules = &ended_modules;
    context.link_library = &links;
    context.tree_options = inside.tree;
    context.restart = &restart;
    lobby::LobbyApp app(context);
    engine::EngineInitRecord record{};
    record.no_log = 1;
    if (!app.EngineInit(nullptr, record)) {
        Tell(Gbk("游戏大厅的资源包无法加载（RES/ResLobby.dat），请重新安装游戏大厅。"));
        engine::EngineRelease();
        return 1;
    }
    const platform::Rect screen = platform::ScreenRect();
    platform::WindowHandle window = engine::CreateRootWindow(
        "Sarnow", std::min(screen.Width(), 1024), std::min(screen.Height(), 768),
        lobby::MainWindowStyle(folder), nullptr);
    int result = 0;
    if (window != nullptr) {
        engine::RunRootWindow(window, 0, 0, 30, 1);
    } else {
        result = 1;
    }
    lobby::UnloadEndedModules(ended_modules);
    engine::EngineRelease();
    return result;
}

} // namespace

int main() {
    // Global hot keys and other programs' windows need X11, also under Wayland.
    setenv("GDK_BACKEND", "x11", 1);
    const std::string folder = platform::ProgramFolder();
    if (!platform::StartWindowSystem(platform::Backend::Gtk)) {
        std::fprintf(stderr, "lobby: no X display to open the lobby on\n");
        return 1;
    }
    if (chdir(folder.c_str()) != 0) {
        std::perror("lobby: chdir");
    }
    const InsideSettings inside = ReadInside(folder);
    std::optional<platform::InstanceLock> instance;
    if (inside.start_mode != 1) {
        instance.emplace(kInstanceName);
        if (instance->state() == platform::InstanceLock::State::HeldElsewhere) {
            RefuseSecondLobby(folder);
            return 0;
        }
    }
    std::string error;
    auto links = network_link::LinkLibrary::Load(folder + "Cordex.so", &error);
    if (!links) {
        // The loader's reason names the library's native path.
        Tell(platform::GbkText::FromBytes(
            Gbk("加载网络通讯库失败!").Bytes() +
            platform::GbkText::FromUtf8(" (Cordex.so: " + error + ")").Bytes()));
        platform::StopWindowSystem();
        return 1;
    }
    bool restart = false;
    const int result = RunLobby(folder, *links, inside, restart);
    links.reset();
    platform::StopWindowSystem();
    instance.reset();
    if (restart) {
        std::string why;
        if (!platform::Process::Start(folder + "../LobbyShell", {}, {}, &why)) {
            std::fprintf(stderr, "lobby: cannot start the lobby shell: %s\n", why.c_str());
        }
    }
    return result;
}
