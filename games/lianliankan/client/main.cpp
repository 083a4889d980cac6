// The tile-matching game. The lobby starts it directly (no room) with the player's
// account and password as its two arguments, which is how directly started games are
// told who plays. The password is not needed here: it is wiped from the argument memory
// at once, and neither it nor the account is ever printed or logged.
//
//   lianliankan ACCOUNT PASSWORD
//   lianliankan --screenshot FILE.png     a fresh game for pictures, then it closes
#include "engine/window_host/base_app.h"
#include "engine/window_host/root_window.h"
#include "games/lianliankan/client/tile_view.h"
#include "platform/text/code_page.h"
#include "platform/tick.h"
#include "platform/window/window.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

class TileApp : public engine::BaseApp {
  public:
    explicit TileApp(lianliankan::TileView::Options options) : options_(std::move(options)) {}
    int CreateInterface(engine::RootWindow* root) override {
        auto view = std::make_unique<lianliankan::TileView>(options_);
        if (!view->Build()) {
            return 0;
        }
        root->AddChild(std::move(view), 0, 0);
        return 1;
    }

  private:
    lianliankan::TileView::Options options_;
};

// Overwrites an argument in place, so other users' process listings stop showing it.
void Wipe(char* argument) {
    std::memset(argument, 0, std::strlen(argument));
}

} // namespace

int main(int argc, char** argv) {
    lianliankan::TileView::Options options;
    if (argc == 3 && std::strcmp(argv[1], "--screenshot") == 0) {
        options.screenshot = argv[2];
        options.player = "huiyuan";
    } else if (argc == 3) {
        // The account arrives as the lobby keeps it: GBK.
        options.player = argv[1];
        Wipe(argv[2]);
    } else {
        std::fprintf(stderr, "usage: lianliankan ACCOUNT PASSWORD\n");
        return 2;
    }
    options.seed = static_cast<std::uint32_t>(platform::TickCount());
    if (!platform::StartWindowSystem(platform::Backend::Gtk)) {
        std::fprintf(stderr, "lianliankan: no X display\n");
        return 1;
    }
    platform::WindowHandle window = nullptr;
    options.on_close = [&window] { platform::PostMessage(window, platform::kMessageClose); };
    TileApp app(options);
    engine::EngineInitRecord record;
    record.no_log = 1;
    if (!app.EngineInit(nullptr, record)) {
        return 1;
    }
    window = engine::CreateRootWindow(platform::Utf8ToGbk("连连看"), lianliankan::TileView::kWidth,
                                      lianliankan::TileView::kHeight, 0x0F0, nullptr);
    if (window == nullptr) {
        return 1;
    }
    platform::ShowWindow(window, platform::ShowMode::Show);
    engine::RunRootWindow(window, 0, 0, 30, 1);
    engine::DestroyRootWindow(window);
    engine::EngineRelease();
    platform::StopWindowSystem();
    return 0;
}
