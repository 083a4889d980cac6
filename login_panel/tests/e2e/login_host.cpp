// login-host: a stand-in for the lobby that loads Ostrel.so through the panel contract,
// shows its login dialog and plays the lobby's side of the panel events. For end-to-end
// tests and screenshots.
//
//   login-host --module PATH --folder PROGRAM_FOLDER [--report FILE]
//              [--screenshot FILE.png --quit-after MS] [--page0 ADDRESS] [--page1 ADDRESS]
//
// The update check (event 3 or 4) is answered at once with "nothing to update" (continue
// login with null); a completed login (event 2) hides the dialog and reports the record;
// a close (event 0) hides it. Report lines: "dialog LEFT TOP" (the dialog's client origin
// on the screen, once shown), "event K ..." for each panel event, "shown" / "hidden",
// "ready" once SIGUSR1 and SIGTERM are taken, "screenshot" once a screenshot asked for with
// SIGUSR1 is saved. SIGTERM ends the host cleanly (the dialog destroyed, the module
// unloaded).
#include "panel/login_panel_object.h"
#include "panel/panel_event.h"
#include "panel/panel_module.h"
#include "platform/module.h"
#include "platform/text/code_page.h"
#include "platform/window/window.h"

#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <dlfcn.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

constexpr int kDialogWidth = 398;
constexpr int kDialogHeight = 354;
constexpr std::uintptr_t kQuitTimer = 1;
constexpr std::uintptr_t kSignalTimer = 2;

volatile std::sig_atomic_t g_stopAsked = 0;
volatile std::sig_atomic_t g_screenshotAsked = 0;

std::map<std::string, std::string> g_options;
panel::LoginPanelObject* g_panel = nullptr;

void Report(const std::string& line) {
    std::printf("login-host: %s\n", line.c_str());
    std::fflush(stdout);
    auto report = g_options.find("report");
    if (report == g_options.end()) {
        return;
    }
    if (FILE* file = std::fopen(report->second.c_str(), "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

std::string Field(const char* text, size_t width) {
    return platform::GbkToUtf8(std::string(text, strnlen(text, width)));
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

platform::MessageResult OnPanelEvent(const panel::PanelEvent& event) {
    switch (event.kind) {
    case panel::kLoginUpdateCheck:
    case panel::kLoginUpdateCheckByUser: {
        std::string site;
        if (event.second && event.first > 0) {
            site.assign(reinterpret_cast<const char*>(event.second),
                        strnlen(reinterpret_cast<const char*>(event.second),
                                static_cast<size_t>(std::min(event.first, 255))));
        }
        Report("event " + std::to_string(event.kind) + " site=" + platform::GbkToUtf8(site));
        // The lobby's updater is not here: there is nothing to update.
        if (event.kind == panel::kLoginUpdateCheck) {
            g_panel->ContinueLogin(nullptr);
        } else {
            panel::LoginStatusRecord status{};
            std::string text = platform::Utf8ToGbk("无需更新，未发现新版本！");
            std::memcpy(status.message, text.data(),
                        std::min(text.size(), sizeof status.message - 1));
            g_panel->ContinueLogin(&status);
        }
        return 0;
    }
    case panel::kLoginComplete: {
        const panel::LoginResultRecord* record = g_panel->LoginResult();
        if (record) {
            Report("event 2 N1=" + std::to_string(record->N1) +
                   " T1=" + Field(record->T1, sizeof record->T1) + " T4=" +
                   Field(record->T4, sizeof record->T4) + " N14=" + std::to_string(record->N14));
        } else {
            Report("event 2 no record");
        }
        g_panel->Show(0);
        Report("hidden");
        return 0;
    }
    case panel::kLoginDialogClosed:
        Report("event 0");
        g_panel->ShowLogin(0, 0);
        Report("hidden");
        return 0;
    default:
        Report("event " + std::to_string(event.kind));
        return 0;
    }
}

platform::MessageResult HostProcedure(platform::WindowHandle window, std::uint32_t message,
                                      std::uintptr_t wparam, std::intptr_t lparam) {
    if (message == panel::kPanelEventMessage && g_panel) {
        return OnPanelEvent(*reinterpret_cast<const panel::PanelEvent*>(lparam));
    }
    if (message == platform::kMessageTimer && wparam == kSignalTimer) {
        if (g_screenshotAsked) {
            g_screenshotAsked = 0;
            if (g_options.count("screenshot")) {
                SaveScreen(g_options["screenshot"]);
            }
            Report("screenshot");
        }
        if (g_stopAsked) {
            platform::PostQuitMessage(0);
        }
        return 0;
    }
    if (message == platform::kMessageTimer && wparam == kQuitTimer) {
        if (g_options.count("screenshot")) {
            SaveScreen(g_options["screenshot"]);
        }
        platform::PostQuitMessage(0);
        return 0;
    }
    if (message == platform::kMessageClose) {
        platform::PostQuitMessage(0);
        return 0;
    }
    return platform::DefaultWindowProcedure(window, message, wparam, lparam);
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strncmp(argv[i], "--", 2) == 0) {
            g_options[argv[i] + 2] = argv[i + 1];
        }
    }
    if (!g_options.count("module") || !g_options.count("folder")) {
        std::fprintf(stderr, "usage: login-host --module PATH --folder PROGRAM_FOLDER "
                             "[--report FILE] [--screenshot FILE --quit-after MS]\n");
        return 2;
    }
    if (!platform::StartWindowSystem(platform::Backend::Gtk)) {
        std::fprintf(stderr, "login-host: no X display\n");
        return 1;
    }
    platform::RegisterWindowClass(platform::WindowClass{"LoginHost", HostProcedure});
    platform::WindowHandle host = platform::CreateWindow(platform::WindowCreation{
        "LoginHost", "Lobby", platform::kStyleCaption | platform::kStyleSystemMenu,
        platform::Rect{0, 0, 200, 80}});
    // The lobby links the engine, and with it WebKit, so unloading a module never unloads
    // WebKit, whose threads outlive the module's last web view. This host links neither:
    // it keeps WebKit loaded itself, as the lobby's process would.
    dlopen("libwebkit2gtk-4.1.so.0", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    platform::Module module(g_options["module"]);
    auto init = module.SymbolAs<panel::PanelModelInitFunction>(panel::kPanelModelInitName);
    auto create =
        module.SymbolAs<panel::PanelInterfaceCreateFunction>(panel::kPanelInterfaceCreateName);
    auto exit = module.SymbolAs<panel::PanelModelExitFunction>(panel::kPanelModelExitName);
    if (!init || !create || !exit || !init()) {
        std::fprintf(stderr, "login-host: the module did not start: %s\n", module.Error().c_str());
        return 1;
    }
    g_panel = static_cast<panel::LoginPanelObject*>(create());
    std::string folder = g_options["folder"];
    if (!g_panel || !g_panel->CreatePanelWindow(platform::Utf8ToGbk("登录对话框").c_str(), host, 0,
                                                folder.c_str())) {
        std::fprintf(stderr, "login-host: the login dialog was not created\n");
        return 1;
    }
    platform::Rect screen = platform::ScreenRect();
    int left = (screen.Width() - kDialogWidth) / 2, top = (screen.Height() - kDialogHeight) / 2;
    g_panel->Move(left, top, kDialogWidth, kDialogHeight);
    g_panel->SetPage(0, g_options.count("page0") ? g_options["page0"].c_str() : "about:blank");
    g_panel->SetPage(1, g_options.count("page1") ? g_options["page1"].c_str() : "about:blank");
    g_panel->ShowLogin(1, 0);
    platform::Rect placed = platform::WindowRect(g_panel->Window());
    Report("dialog " + std::to_string(placed.left) + " " + std::to_string(placed.top));
    Report("shown");
    // The dialog's web pages start their browser from the loop; its script engine claims
    // SIGUSR1 when it starts, so that runs first and the screenshot signal stays ours.
    platform::DispatchWaitingMessages();
    std::signal(SIGTERM, [](int) { g_stopAsked = 1; });
    std::signal(SIGUSR1, [](int) { g_screenshotAsked = 1; });
    // Until now a SIGUSR1 would have ended the host: callers wait for this line first.
    Report("ready");
    platform::SetTimer(host, kSignalTimer, 50);
    if (g_options.count("quit-after")) {
        platform::SetTimer(host, kQuitTimer,
                           static_cast<unsigned>(std::atoi(g_options["quit-after"].c_str())));
    }
    int code = platform::RunMessageLoop();
    g_panel->Destroy();
    g_panel = nullptr;
    exit();
    platform::StopWindowSystem();
    return code;
}
