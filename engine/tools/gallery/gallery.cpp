// The gallery: one engine window with a child engine window, an owned pop-up, a web
// view, a tree view, a popup menu and a message box, and below them every engine control
// in every state, skinned; for screenshots and end-to-end tests.
//
//   gallery [--quit-after MS] [--screenshot FILE.png] [--report FILE] [--no-dialogs]
//
// With --screenshot the whole screen is saved shortly before the gallery quits. --report
// appends what happens ("link X Y" with the screen position of the app:12 link, "app:N"
// for each application message, "control NAME X Y W H" with the screen centre and size of
// the showcase's controls, "click NAME", "scroll NAME POSITION" and "slide NAME VALUE" for
// what the controls send) to a file, for end-to-end tests; --no-dialogs leaves out
// the message boxes, which would wait for a person.
#include "engine/files/resource_files.h"
#include "engine/resources/resource_manager.h"
#include "engine/tools/gallery/control_showcase.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sliced_panel.h"
#include "engine/window_host/base_app.h"
#include "engine/window_host/root_window.h"
#include "engine/window_host/web_view.h"
#include "platform/text/code_page.h"
#include "platform/window/controls.h"
#include "platform/window/dialogs.h"
#include "platform/window/gtk_native.h"
#include "platform/window/window.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr std::uintptr_t kQuitTimer = 1;
constexpr unsigned kCommandHello = 40001;
constexpr unsigned kCommandExpand = 40002;

// A flat panel of the skin's client colour with a caption in the skin's text colour.
class Panel : public engine::Element {
  public:
    explicit Panel(std::string caption) : caption_(std::move(caption)) {}
    bool Draw(int x, int y, int width, int height) override {
        engine::Painter* painter = GetRoot()->GetPainter();
        painter->FillRect(nullptr, engine::Rect{x, y, width, height}, 0xFFEEF1F5);
        painter->DrawText(nullptr, x + 20, y + 30, 0xFF1F2328, caption_);
        return true;
    }

  private:
    std::string caption_;
};

// A framed engine window of the skin: title band, caption and light client area.
void AddWindowFrame(engine::RootWindow& root, const std::string& gbk_caption) {
    // The frame's rounded corners show what lies behind them: the gallery's own colour.
    auto backdrop = std::make_unique<Panel>(std::string());
    backdrop->Create("backdrop", root.Width(), root.Height(), nullptr);
    root.AddChild(std::move(backdrop), 0, 0);
    auto frame = std::make_unique<engine::SlicedPanel>();
    if (!frame->CreateFromAnimation("frame", "Common.Window", 0, 9, root.Width(), root.Height(),
                                    nullptr)) {
        return;
    }
    engine::SlicedPanel* added = root.AddChild(std::move(frame), 0, 0);
    auto caption = std::make_unique<engine::Label>();
    caption->Create("caption", 1, 1, nullptr);
    if (added) {
        if (engine::Label* label = added->AddChild(std::move(caption), 10, 9)) {
            label->SetTextColor(0xFFFFFFFF);
            label->SetText(std::string_view(gbk_caption));
        }
    }
}

// The main window: the windows and native controls above, the engine controls below.
constexpr int kMainWidth = 1260;
constexpr int kMainHeight = 1000;
constexpr int kShowcaseTop = 620;

// What the command line asks of the gallery.
struct GalleryOptions {
    int quit_after = 0;     // milliseconds; 0 runs until the window closes
    std::string screenshot; // a PNG of the screen taken just before quitting
    std::string report;     // a file that also receives every reported line
    bool dialogs = true;    // message boxes and menus' dialogs; tests turn them off
};

using Reporter = std::function<void(const std::string&)>;

class GalleryApp : public engine::BaseApp {
  public:
    explicit GalleryApp(Reporter reporter) : reporter_(std::move(reporter)) {}
    // The controls' skin, built from the skin sources into the tools' resource folder.
    int LoadResources() override {
        // The description lives in the pack; the file-name form of the list reads disk only.
        std::optional<std::string> description;
        if (engine::AttachPack("RES/ResGallery.dat")) {
            description = engine::ReadFromPacks("ResGallery.xml");
        }
        if (!description || !engine::LoadResourceList(description->data(), description->size(),
                                                      nullptr, false, engine::kDuplicatesAbort)) {
            std::fprintf(stderr, "gallery: cannot load the skin pack RES/ResGallery.dat\n");
            return 0;
        }
        return 1;
    }
    int CreateInterface(engine::RootWindow* root) override {
        const std::string& title = root->title();
        if (title != "Gallery") {
            AddWindowFrame(*root, platform::Utf8ToGbk(title == "Room" ? "房间（子窗口）"
                                                                      : "弹出窗口（属于主窗口）"));
            return 1;
        }
        auto panel = std::make_unique<Panel>(platform::Utf8ToGbk("窗口、网页与原生控件"));
        panel->Create("panel", root->Width(), kShowcaseTop, nullptr);
        root->AddChild(std::move(panel), 0, 0);
        {
            auto showcase = std::make_unique<gallery::ControlShowcase>();
            showcase->CreateShowcase(root->Width(), root->Height() - kShowcaseTop, reporter_);
            showcase_ = root->AddChild(std::move(showcase), 0, kShowcaseTop);
        }
        return 1;
    }
    const gallery::ControlShowcase* Showcase() const { return showcase_; }

  private:
    Reporter reporter_;
    gallery::ControlShowcase* showcase_ = nullptr;
};

// Tests read the gallery's lines from its output or from the report file.
void Report(const GalleryOptions& options, const std::string& line) {
    std::printf("gallery: %s\n", line.c_str());
    std::fflush(stdout);
    if (options.report.empty()) {
        return;
    }
    if (FILE* file = std::fopen(options.report.c_str(), "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

void SaveScreen(const std::string& path) {
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root),
                                                 gdk_window_get_height(root));
    if (shot) {
        gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr);
        g_object_unref(shot);
    }
}

// The window that holds the web view and the tree: a plain child of the engine window.
platform::MessageResult SideProcedure(const GalleryOptions& options, platform::WindowHandle window,
                                      std::uint32_t message, std::uintptr_t wparam,
                                      std::intptr_t lparam) {
    using namespace platform;
    switch (message) {
    case kMessageApp: {
        char text[64];
        std::snprintf(text, sizeof text, "app:%u", static_cast<unsigned>(wparam));
        Report(options, text);
        if (options.dialogs) {
            MessageBox(window, text, "Gallery", MessageBoxButtons::Ok, MessageBoxIcon::Information);
        }
        return 0;
    }
    case kMessageNotify: {
        auto* header = reinterpret_cast<const NotifyHeader*>(lparam);
        if (header->code == kNotifyRightClick) {
            PopupMenu menu{{MenuItem{"Say hello", kCommandHello, true, false, {}}, MenuItem{},
                            MenuItem{"Expand all", kCommandExpand, true, false, {}}}};
            int command = TrackPopupMenu(menu, window, CursorPosition());
            if (command == static_cast<int>(kCommandHello) && options.dialogs) {
                MessageBox(window, "\xC4\xE3\xBA\xC3", "Gallery"); // 你好
            } else if (command == static_cast<int>(kCommandExpand)) {
                for (TreeItem item : TreeChildren(header->from, kTreeRoot)) {
                    TreeExpand(header->from, item, kTreeExpand);
                }
            }
        }
        return 0;
    }
    case kMessageTimer:
        if (wparam == kQuitTimer) {
            if (!options.screenshot.empty()) {
                SaveScreen(options.screenshot);
            }
            PostQuitMessage(0);
        }
        return 0;
    default:
        return DefaultWindowProcedure(window, message, wparam, lparam);
    }
}

std::shared_ptr<platform::ImageList> MakeImages() {
    auto images = std::make_shared<platform::ImageList>();
    for (std::uint32_t colour : {0xFFE0B040u, 0xFF4080E0u, 0xFF40C060u}) {
        std::vector<std::uint32_t> pixels(16 * 16, 0);
        for (int y = 2; y < 14; ++y) {
            for (int x = 2; x < 14; ++x) {
                pixels[y * 16 + x] = colour;
            }
        }
        images->AddPixels(pixels);
    }
    return images;
}

void FillTree(platform::WindowHandle tree) {
    platform::TreeSetImageList(tree, MakeImages());
    const char* games[] = {"Chess", "Go", "Mahjong"};
    for (int g = 0; g < 3; ++g) {
        platform::TreeItem game = platform::TreeInsert(tree, platform::kTreeRoot, games[g], 0, 0);
        for (int r = 1; r <= 3; ++r) {
            std::string room = std::string(games[g]) + " room " + std::to_string(r);
            platform::TreeItem item = platform::TreeInsert(tree, game, room, 1, 2);
            platform::TreeSetData(tree, item, static_cast<std::uint32_t>(g * 100 + r));
        }
    }
    platform::TreeExpand(tree, platform::TreeChildren(tree, platform::kTreeRoot).front(),
                         platform::kTreeExpand);
}

GalleryOptions ParseOptions(int argc, char** argv) {
    GalleryOptions options;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--quit-after") == 0) {
            options.quit_after = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--screenshot") == 0) {
            options.screenshot = argv[++i];
        } else if (std::strcmp(argv[i], "--report") == 0) {
            options.report = argv[++i];
        }
    }
    for (int i = 1; i < argc; ++i) {
        options.dialogs = options.dialogs && std::strcmp(argv[i], "--no-dialogs") != 0;
    }
    if (!options.screenshot.empty() && options.quit_after <= 0) {
        options.quit_after = 3000;
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    const GalleryOptions options = ParseOptions(argc, argv);
    auto report = [&options](const std::string& line) { Report(options, line); };
    if (!platform::StartWindowSystem(platform::Backend::Gtk)) {
        std::fprintf(stderr, "gallery: no X display\n");
        return 1;
    }
    GalleryApp app(report);
    engine::EngineInitRecord record;
    record.no_log = 1;
    if (!app.EngineInit(nullptr, record)) {
        return 1;
    }
    platform::WindowHandle main_window = engine::CreateRootWindow(
        "Gallery", kMainWidth, kMainHeight, 0x1F0 | engine::kRootDoubleClicks, nullptr);
    if (!main_window) {
        return 1;
    }
    // A room-like child engine window and an owned pop-up, both with frame threads.
    platform::WindowHandle room =
        engine::CreateRootWindow("Room", 300, 200, engine::kRootChild, main_window);
    platform::MoveWindow(room, platform::Rect{20, 60, 320, 260});
    platform::ShowWindow(room, platform::ShowMode::Show);
    engine::RunRootWindow(room, 1, 0, 30, 1);
    platform::WindowHandle popup = engine::CreateRootWindow(
        "Popup", 240, 140, engine::kRootPopup | engine::kRootCaption | engine::kRootSystemMenu,
        main_window);
    platform::Rect frame = platform::WindowRect(main_window);
    platform::MoveWindow(
        popup, platform::Rect{frame.left + 40, frame.top + 320, frame.left + 280, frame.top + 460});
    engine::RunRootWindow(popup, 1, 0, 30, 1);

    platform::RegisterWindowClass(
        platform::WindowClass{"GallerySide", [&options](platform::WindowHandle w, std::uint32_t m,
                                                        std::uintptr_t wp, std::intptr_t lp) {
                                  return SideProcedure(options, w, m, wp, lp);
                              }});
    platform::WindowHandle side = platform::CreateWindow(
        platform::WindowCreation{"GallerySide", "", platform::kStyleChild | platform::kStyleVisible,
                                 platform::Rect{340, 20, 880, 600}, main_window});
    platform::WindowHandle web_host = platform::CreateWindow(platform::WindowCreation{
        platform::kStaticClass, "", platform::kStyleChild | platform::kStyleVisible,
        platform::Rect{0, 0, 540, 300}, side});
    platform::WindowHandle tree = platform::CreateWindow(platform::WindowCreation{
        platform::kTreeViewClass, "", platform::kStyleChild | platform::kStyleVisible,
        platform::Rect{0, 310, 260, 580}, side, 7});
    platform::WindowHandle edit = platform::CreateWindow(platform::WindowCreation{
        platform::kEditClass, "", platform::kStyleChild | platform::kStyleVisible,
        platform::Rect{280, 320, 520, 344}, side, 8});
    platform::EditSetText(edit, "player");
    platform::EditSetLimit(edit, 20);
    FillTree(tree);

    // The web view's host answers app: links itself (its procedure is the side window's).
    platform::SetWindowProcedure(web_host,
                                 [side, &options](platform::WindowHandle w, std::uint32_t m,
                                                  std::uintptr_t wp, std::intptr_t lp) {
                                     if (m == platform::kMessageApp) {
                                         return SideProcedure(options, side, m, wp, lp);
                                     }
                                     return platform::DefaultWindowProcedure(w, m, wp, lp);
                                 });
    auto web = engine::WebView::CreateWebView();
    web->SetHostFlags(engine::kWebHostNoBorder);
    if (web->Create(web_host, nullptr)) {
        web->ShowHtml("<html><body style='font-family:sans-serif;background:#f4f6fa'>"
                      "<h2>Gallery</h2><p>An embedded page.</p>"
                      "<p><a id='app12' href='app:12'>app:12</a> posts message 12.</p>"
                      "</body></html>");
    }
    if (options.quit_after > 0) {
        platform::SetTimer(side, kQuitTimer, static_cast<unsigned>(options.quit_after));
    }
    // Where the app:12 link is on the screen, once the page has been laid out.
    platform::PostTask([&web, web_host, &report] {
        std::string box = web->EvaluateScript(
            "(function(){var r=document.getElementById('app12').getBoundingClientRect();"
            "return Math.round(r.left+r.width/2)+' '+Math.round(r.top+r.height/2);})()");
        int x = 0, y = 0;
        if (std::sscanf(box.c_str(), "%d %d", &x, &y) == 2) {
            platform::Point screen = platform::ClientToScreen(web_host, platform::Point{x, y});
            report("link " + std::to_string(screen.x) + " " + std::to_string(screen.y));
        }
    });
    // Where the controls are on the screen, for tests that click them.
    platform::PostTask([&app, main_window, &report] {
        if (const gallery::ControlShowcase* showcase = app.Showcase()) {
            for (const auto& target : showcase->Targets()) {
                platform::Point screen =
                    platform::ClientToScreen(main_window, platform::Point{target.x, target.y});
                report("control " + target.name + " " + std::to_string(screen.x) + " " +
                       std::to_string(screen.y) + " " + std::to_string(target.width) + " " +
                       std::to_string(target.height));
            }
        }
    });
    engine::RunRootWindow(main_window, 0, 0, 30, 1);
    web.reset();
    engine::DestroyRootWindow(room);
    engine::DestroyRootWindow(popup);
    engine::DestroyRootWindow(main_window);
    engine::EngineRelease();
    platform::StopWindowSystem();
    return 0;
}
