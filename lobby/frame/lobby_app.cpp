/*
 * Implements the lobby's application hooks for the engine's host. LoadResources attaches the
 * resource pack and loads its list. CreateInterface adds the MainFrame to the root window and
 * builds it, and CanClose leaves the decision to that frame. Two helpers pick the main window's
 * style from the program folder and drain waiting messages before ended panel modules are
 * unloaded.
 */
#include "lobby/frame/lobby_app.h"

#include "engine/files/resource_files.h"
#include "engine/resources/resource_manager.h"
#include "engine/window_host/root_window.h"
#include "platform/path_mapping.h"
#include "platform/text/code_page.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

namespace lobby {

std::uint32_t MainWindowStyle(const std::string& program_folder) {
    constexpr std::uint32_t kStyle = 361;
    // The style is kept as it is only when the login panel's file exists under Panels; otherwise
    // only the kRootMinimised bit is cleared.
    if (std::filesystem::exists(platform::MapPath(".\\Panels\\Ostrel.dll", program_folder))) {
        return kStyle;
    }
    return kStyle & ~engine::kRootMinimised;
}

void UnloadEndedModules(std::vector<platform::Module>& modules) {
    // At most 8 passes, ending early as soon as DispatchWaitingMessages returns false; the modules
    // are cleared either way.
    for (int pass = 0; pass < 8 && platform::DispatchWaitingMessages(); ++pass) {
    }
    modules.clear();
}

int LobbyApp::LoadResources() {
    const std::string pack = context_.program_folder + "RES/ResLobby.dat";
    std::optional<std::string> description;
    // A pack that cannot be attached leaves description empty and takes the same failure path as a
    // missing list.
    if (engine::AttachPack(pack)) {
        description = engine::ReadFromPacks("ResLobby.xml");
    }
    if (!description) {
        resource_error_ = "Loading resources " + pack + " failure!";
        std::fprintf(stderr, "lobby: %s\n", resource_error_.c_str());
        return 0;
    }
    // A duplicate entry in the list aborts the whole load, which counts as a failure.
    if (!engine::LoadResourceList(description->data(), description->size(), nullptr, false,
                                  engine::kDuplicatesAbort)) {
        resource_error_ = "Loading resources data failure!";
        std::fprintf(stderr, "lobby: %s\n", resource_error_.c_str());
        return 0;
    }
    // The program's own picture, used where an element has no other.
    engine::AddModuleResource(engine::ResourceKind::Texture, "DEFAULT", "PNG", 135);
    return 1;
}

void LobbyApp::FillWindowClass(const std::string&, engine::WindowClassInfo& info) {
    info.cursor = platform::StandardCursor(platform::CursorShape::Arrow);
}

int LobbyApp::CreateInterface(engine::RootWindow* root) {
    // A copy, so the frame gets the root's window handle while context_ keeps its own.
    FrameContext context = context_;
    context.main_window = root->handle();
    auto frame = std::make_unique<MainFrame>(std::move(context));
    if (!frame->Create(platform::Utf8ToGbk("主游戏框架"), root->Width(), root->Height(), nullptr)) {
        std::fprintf(stderr, "lobby: Can't create MainFrame!\n");
        return 0;
    }
    frame_ = root->AddChild(std::move(frame), 0, 0);
    // Build runs only once the frame sits in the root, since it uses the main window and the
    // frame's size.
    if (frame_ == nullptr || !frame_->Build()) {
        std::fprintf(stderr, "lobby: Can't create MainFrame!\n");
        return 0;
    }
    return 1;
}

int LobbyApp::CanClose(engine::RootWindow*) {
    // Without a frame nothing holds the close back.
    const bool yes = frame_ == nullptr || frame_->CanClose();
    // Operators and tests follow the close path on the program's output.
    std::printf("lobby: close asked: %s\n", yes ? "closing" : "refused");
    std::fflush(stdout);
    return yes ? 1 : 0;
}

} // namespace lobby
