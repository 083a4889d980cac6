// room-viewer: one room window without the lobby, for development and demos. It loads the
// room module through the panel contract exactly as the lobby does (PanelModelInit,
// PanelInterfaceCreate, create window, login record, room record, move, show) inside a
// window of its own, connected to a room server.
//
//   room-viewer --ini FILE --host H --port P --room ID --account A --password P|-
//               [--field NAME=VALUE]...          (N1, N5..N8, T1..T4 of the login record)
//               [--login --auth-host H --auth-port P]
//               [--proxy socks5|http --proxy-host H --proxy-port P
//                [--proxy-user U --proxy-password P]]
//               [--keyword KW] [--catalogue FILE] [--games DIR]
//               [--size WxH] [--report FILE] [--module PATH] [--quit-after MS]
//               [--friends FILE] [--bottom-page URL] [--right-page URL]
//
// --catalogue builds the room record from a catalogue (vimbry.zip) as the lobby does;
// --host, --port and --keyword given as well override its values. The room gets a
// program folder of its own (the staged one's files, the --ini file as Lobby.ini and the
// proxy as lobby.pxy), removed at the end.
// --games DIR makes DIR the room's Games folder: DIR holds <keyword>/<keyword>, as for
// room-probe, and the room starts the game client from there when the table's game begins.
// --friends FILE gives the room the lobby's friends store over FILE (a LocalFriends.xml),
// read at the start and written when the room closes, as the lobby keeps it.
// --bottom-page and --right-page hand the room the addresses of its two web pages (the bar
// under the table area and the page of the right-hand column), as the lobby does from its
// room page settings.
//
// Lines on standard output (and appended to the --report file), UTF-8:
//   folder PATH               the room's program folder (its room log is PATH/zarnet.log)
//   window X Y W H            the room window's client area on the screen
//   event kind=K first=F second=S   each panel event of the room (0x2400)
//   shot PATH                 a screenshot was saved (standard-input command "shot PATH")
//   may-close N               the room's answer (0 or 1) to the lobby's "may close" question
//                             (standard-input command "may-close")
//   friends saved N           the friends store was written with N friends (--friends)
//   closed                    the room asked to close and was destroyed; the program ends
// Standard-input commands: "shot PATH", "may-close", "quit".
//
// Exit status: 0 after the room closed or a quit; 1 when the room could not be opened;
// 2 on a usage error, a refused login or a missing module.

#include "engine/readers/xml_reader.h"
#include "lobby/core/local_friends.h"
#include "login_panel/login_link.h"
#include "login_panel/login_settings.h"
#include "login_panel/proxy/proxy_settings.h"
#include "login_panel/version_number.h"
#include "network_link/link_library.h"
#include "panel/panel_module.h"
#include "panel/room_panel_object.h"
#include "panel/send_panel_event.h"
#include "platform/file_io.h"
#include "platform/module.h"
#include "platform/program_folder.h"
#include "platform/text/code_page.h"
#include "platform/tick.h"
#include "platform/window/gtk_native.h"
#include "platform/window/window.h"
#include "room/viewer/room_catalogue.h"
#include "tool_support/command_line.h"
#include "tool_support/login_fields.h"
#include "tool_support/login_waiter.h"
#include "tool_support/proxy_option.h"

#include <gtk/gtk.h>
#include <stdlib.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr std::uintptr_t kQuitTimer = 7;
constexpr char kViewerClass[] = "RoomViewer";
constexpr std::chrono::seconds kLoginSeconds{40};

using Options = tool_support::CommandLine;
using tool_support::Number;

tool_support::OptionGrammar ViewerGrammar() {
    tool_support::OptionGrammar grammar;
    grammar.switches = {"login"};
    grammar.valued = {"ini",        "host",        "port",           "room",       "account",
                      "password",   "auth-host",   "auth-port",      "proxy",      "proxy-host",
                      "proxy-port", "proxy-user",  "proxy-password", "keyword",    "catalogue",
                      "size",       "report",      "module",         "quit-after", "games",
                      "friends",    "bottom-page", "right-page"};
    grammar.fields = true;
    return grammar;
}

int Usage() {
    std::cerr << "usage: room-viewer --ini FILE --host H --port P --room ID --account A "
                 "--password P|-\n"
                 "       [--field NAME=VALUE]... [--login --auth-host H --auth-port P]\n"
                 "       [--proxy socks5|http --proxy-host H --proxy-port P [--proxy-user U "
                 "--proxy-password P]]\n"
                 "       [--keyword KW] [--catalogue FILE] [--games DIR] [--size WxH]\n"
                 "       [--report FILE] [--module PATH] [--quit-after MS] [--friends FILE]\n"
                 "       [--bottom-page URL] [--right-page URL]\n";
    return kExitUsage;
}

template <std::size_t N> void SetText(char (&field)[N], const std::string& utf8) {
    tool_support::SetField(field, platform::GbkText::FromUtf8(utf8));
}

// Lines for the caller: standard output and the report file.
class Reporter {
  public:
    explicit Reporter(std::string path) : path_(std::move(path)) {}
    void operator()(const std::string& line) const {
        std::lock_guard guard(lock_);
        std::cout << line << std::endl;
        if (!path_.empty()) {
            std::ofstream(path_, std::ios::app) << line << "\n";
        }
    }

  private:
    std::string path_;
    mutable std::mutex lock_;
};

// Where a step of the start stops the viewer: the exit status; nothing to go on.
using StopStatus = std::optional<int>;

// What the start gathers from the options before the room is opened.
struct ViewerSetup {
    int width = 1024;
    int height = 720;
    panel::RoomEntryRecord entry{};
    login_panel::LoginSettings settings;
    std::optional<login_panel::ProxyRecord> proxy;
    std::string password; // UTF-8
    panel::LoginResultRecord login{};
};

std::optional<login_panel::ProxyRecord> ReadProxy(const Options& options, bool* bad) {
    *bad = false;
    if (!options.Has("proxy")) {
        return std::nullopt;
    }
    std::optional<login_panel::ProxyRecord> proxy = tool_support::ProxyFromCommandLine(options);
    if (!proxy || proxy->type == login_panel::kProxyNone ||
        !tool_support::PortNumber(options.Get("proxy-port")) || options.Get("proxy-host").empty()) {
        *bad = true;
        return std::nullopt;
    }
    return proxy;
}

// A program folder of the viewer's own: the staged program folder's files as links, with
// the viewer's settings and proxy. Removed when the viewer ends.
class ProgramFolder {
  public:
    ~ProgramFolder() {
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    // `games`, when not empty, becomes the folder's Games/ in place of the staged one.
    bool Make(const std::string& staged, const std::string& ini,
              const std::optional<login_panel::ProxyRecord>& proxy, const std::string& games) {
        char pattern[] = "/tmp/room-viewer-XXXXXX";
        if (!::mkdtemp(pattern)) {
            return false;
        }
        path_ = pattern;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(staged, error)) {
            const std::string name = entry.path().filename().string();
            if (name == "Lobby.ini" || name == "lobby.pxy" || name == "zarnet.log" ||
                (name == "Games" && !games.empty())) {
                continue;
            }
            std::filesystem::create_symlink(entry.path(), path_ + "/" + name, error);
        }
        if (!games.empty()) {
            std::filesystem::create_symlink(std::filesystem::absolute(games), path_ + "/Games",
                                            error);
            if (error) {
                return false;
            }
        }
        std::filesystem::create_symlink(std::filesystem::absolute(ini), path_ + "/Lobby.ini",
                                        error);
        if (proxy && !login_panel::WriteProxyFile(path_ + "/lobby.pxy", *proxy)) {
            return false;
        }
        return true;
    }
    std::string Slash() const { return path_ + "/"; }

  private:
    std::string path_;
};

struct Viewer {
    panel::RoomPanelObject* room = nullptr;
    platform::WindowHandle frame = nullptr;
    const Reporter* report = nullptr;
    bool closed = false;
    lobby::LocalFriends* friends = nullptr; // with --friends
    std::string friends_path;
};

void SaveScreen(const std::string& path) {
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root),
                                                 gdk_window_get_height(root));
    if (shot) {
        gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr);
        g_object_unref(shot);
    }
}

void CloseRoom(Viewer& viewer) {
    if (viewer.closed) {
        return;
    }
    viewer.closed = true;
    if (viewer.room) {
        viewer.room->DestroyPanelWindow();
    }
    if (viewer.friends) {
        if (viewer.friends->Save(viewer.friends_path)) {
            (*viewer.report)("friends saved " + std::to_string(viewer.friends->friends().size()));
        } else {
            std::cerr << "room-viewer: " << viewer.friends_path << " could not be saved\n";
        }
    }
    (*viewer.report)("closed");
    platform::PostQuitMessage(0);
}

platform::MessageResult FrameProcedure(Viewer& viewer, platform::WindowHandle window,
                                       std::uint32_t message, std::uintptr_t wparam,
                                       std::intptr_t lparam) {
    switch (message) {
    case panel::kPanelEventMessage: {
        const panel::PanelEvent* event = panel::PanelEventRecord(lparam);
        if (!viewer.room || panel::PanelEventSender(wparam) != viewer.room->Window()) {
            return panel::kPanelEventUnknownWindow;
        }
        std::string second = std::to_string(event->second);
        if (event->kind == panel::kRoomHelp && event->second) {
            second = platform::GbkToUtf8(reinterpret_cast<const char*>(event->second));
        }
        (*viewer.report)("event kind=" + std::to_string(event->kind) +
                         " first=" + std::to_string(event->first) + " second=" + second);
        if (event->kind == panel::kRoomClosedByUser) {
            // As the lobby: the room is destroyed after the send has returned.
            platform::PostTask([&viewer] { CloseRoom(viewer); });
        } else if (event->kind == panel::kRoomMinimise) {
            platform::ShowWindow(window, platform::ShowMode::Minimise);
        }
        return 0;
    }
    case platform::kMessageSize:
        if (viewer.room && viewer.room->Window()) {
            const platform::Rect client = platform::ClientRect(window);
            viewer.room->Move(0, 0, client.Width(), client.Height());
        }
        return 0;
    case platform::kMessageClose:
        CloseRoom(viewer);
        return 0;
    case platform::kMessageTimer:
        if (wparam == kQuitTimer) {
            CloseRoom(viewer);
        }
        return 0;
    default:
        return platform::DefaultWindowProcedure(window, message, wparam, lparam);
    }
}

// Standard-input commands, read on a thread of their own and carried out by the main loop.
void WatchCommands(Viewer& viewer) {
    std::thread([&viewer] {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (line.rfind("shot ", 0) == 0) {
                const std::string path = line.substr(5);
                platform::PostTask([&viewer, path] {
                    SaveScreen(path);
                    (*viewer.report)("shot " + path);
                });
            } else if (line == "may-close") {
                // What the lobby asks before it closes the room's tab.
                platform::PostTask([&viewer] {
                    if (viewer.room && !viewer.closed) {
                        const std::int32_t answer = viewer.room->MayClose(
                            platform::Utf8ToGbk("游戏正在进行中，请先结束游戏再关闭房间。")
                                .c_str());
                        (*viewer.report)("may-close " + std::to_string(answer));
                    }
                });
            } else if (line == "quit") {
                platform::PostTask([&viewer] { CloseRoom(viewer); });
                return;
            }
        }
    }).detach();
}

StopStatus ReadWindowSize(const Options& options, ViewerSetup& setup) {
    if (options.Has("size") &&
        (std::sscanf(options.Get("size").c_str(), "%dx%d", &setup.width, &setup.height) != 2 ||
         setup.width < 640 || setup.height < 480 || setup.width > 4096 || setup.height > 4096)) {
        return Usage();
    }
    return std::nullopt;
}

// The room record: from the catalogue as the lobby builds it, then the options.
StopStatus ReadRoomEntry(const Options& options, std::int32_t roomNumber, ViewerSetup& setup) {
    panel::RoomEntryRecord& entry = setup.entry;
    if (options.Has("catalogue")) {
        const auto text = platform::ReadWholeFile(options.Get("catalogue"));
        const auto fromCatalogue =
            text ? room::viewer::RoomFromCatalogue(*text, roomNumber) : std::nullopt;
        if (!fromCatalogue) {
            std::cerr << "room-viewer: no room " << roomNumber << " in " << options.Get("catalogue")
                      << "\n";
            return kExitUsage;
        }
        entry = *fromCatalogue;
    } else {
        entry.room_id = roomNumber;
        SetText(entry.room_caption, "房间" + std::to_string(roomNumber));
        SetText(entry.game_caption, "游戏");
        SetText(entry.room_module, "Zarnet");
    }
    if (options.Has("host")) {
        SetText(entry.server_address, options.Get("host"));
    }
    if (options.Has("port")) {
        if (!tool_support::PortNumber(options.Get("port"))) {
            return Usage();
        }
        SetText(entry.server_port, options.Get("port"));
    }
    if (options.Has("keyword")) {
        SetText(entry.game_keyword, options.Get("keyword"));
    }
    if (!entry.server_address[0] || !entry.server_port[0]) {
        return Usage();
    }
    return std::nullopt;
}

// The login side's settings, the proxy, and the login record from the options.
StopStatus ReadLoginOptions(const Options& options, ViewerSetup& setup) {
    std::string error;
    if (!login_panel::ReadLoginSettings(options.Get("ini"), setup.settings, &error)) {
        std::cerr << "room-viewer: " << error << "\n";
        return kExitUsage;
    }
    bool badProxy = false;
    setup.proxy = ReadProxy(options, &badProxy);
    if (badProxy) {
        return Usage();
    }
    setup.password = tool_support::PasswordFromOption(options.Get("password"));
    const std::optional<panel::LoginResultRecord> login =
        tool_support::LoginRecordFromFields(login_panel::VersionNumber(setup.settings.version_text),
                                            options.Get("account"), setup.password, options.fields);
    if (!login) {
        return Usage();
    }
    setup.login = *login;
    return std::nullopt;
}

// The login through the authentication server, as the login panel does it; its record
// replaces the one of the options.
StopStatus LogIn(const Options& options, const std::string& staged, ViewerSetup& setup) {
    const auto authPort = tool_support::PortNumber(options.Get("auth-port"));
    if (!authPort || options.Get("auth-host").empty()) {
        return Usage();
    }
    std::string error;
    auto links = network_link::LinkLibrary::Load(staged + "/Cordex.so", &error);
    if (!links) {
        std::cerr << "room-viewer: " << error << "\n";
        return kExitUsage;
    }
    network_link::LinkSocket* socket = links->CreateSocket(network_link::kKindServerSocket);
    if (!socket) {
        return kExitFailed;
    }
    tool_support::ScratchFolder files("/tmp/room-viewer-login-XXXXXX");
    tool_support::LoginWaiter waiter(
        [](const std::string& text) { std::cerr << "room-viewer: login: " << text << "\n"; });
    bool complete = false;
    if (files.Made()) {
        login_panel::LoginLink link(*socket, waiter, setup.settings.keys,
                                    platform::SystemClock::Instance(), files.Path());
        socket->SetSink(&link);
        const login_panel::LoginRequestFields request =
            tool_support::LoginRequestFor(setup.settings, options.Get("account"), setup.password);
        if (link.SetRequest(request, setup.login.VersionNumber)) {
            if (setup.proxy) {
                link.SetProxy(*setup.proxy);
            }
            link.Start(*authPort, options.Get("auth-host"));
            complete = waiter.Wait(link, kLoginSeconds);
            if (complete) {
                setup.login = link.record();
            }
        }
    }
    socket->Release();
    if (!files.Made()) {
        return kExitFailed;
    }
    if (!complete) {
        std::cerr << "room-viewer: the login failed\n";
        return kExitUsage;
    }
    return std::nullopt;
}

// Everything from the options, up to and with the login when it is asked for.
StopStatus Prepare(const Options& options, const std::string& staged, ViewerSetup& setup) {
    for (const char* needed : {"ini", "room", "account", "password"}) {
        if (!options.Has(needed)) {
            return Usage();
        }
    }
    const auto roomNumber = Number(options.Get("room"));
    if (!roomNumber || *roomNumber < INT32_MIN || *roomNumber > INT32_MAX) {
        return Usage();
    }
    if (StopStatus stop = ReadWindowSize(options, setup)) {
        return stop;
    }
    if (StopStatus stop = ReadRoomEntry(options, static_cast<std::int32_t>(*roomNumber), setup)) {
        return stop;
    }
    if (StopStatus stop = ReadLoginOptions(options, setup)) {
        return stop;
    }
    if (options.Switch("login")) {
        if (StopStatus stop = LogIn(options, staged, setup)) {
            return stop;
        }
    }
    if (options.Has("games") && !std::filesystem::is_directory(options.Get("games"))) {
        std::cerr << "room-viewer: no games folder " << options.Get("games") << "\n";
        return kExitUsage;
    }
    return std::nullopt;
}

// The viewer's frame window, in the middle of the screen.
bool OpenFrame(Viewer& viewer, int width, int height) {
    platform::RegisterWindowClass(
        platform::WindowClass{kViewerClass, [&viewer](platform::WindowHandle w, std::uint32_t m,
                                                      std::uintptr_t wp, std::intptr_t lp) {
                                  return FrameProcedure(viewer, w, m, wp, lp);
                              }});
    const platform::Rect screen = platform::ScreenRect();
    const int left = screen.left + std::max((screen.Width() - width) / 2, 0);
    const int top = screen.top + std::max((screen.Height() - height) / 2, 0);
    viewer.frame = platform::CreateWindow(platform::WindowCreation{
        kViewerClass, platform::Utf8ToGbk("房间 - room-viewer"), 0x0F0 | platform::kStyleVisible,
        platform::Rect{left, top, left + width, top + height}});
    return viewer.frame != nullptr;
}

// The room's window in the frame, handed its records as the lobby hands them.
bool OpenRoomWindow(Viewer& viewer, const Options& options, const ViewerSetup& setup,
                    const ProgramFolder& folder) {
    if (!viewer.room->CreatePanelWindow("Zarnet", viewer.frame, 0, folder.Slash().c_str())) {
        std::cerr << "room-viewer: the room window was not created\n";
        return false;
    }
    const panel::RoomEntryRecord& entry = setup.entry;
    viewer.room->SetName(entry.room_caption[0] ? entry.room_caption : "Zarnet");
    viewer.room->SetLoginRecord(&setup.login);
    viewer.room->Move(0, 0, setup.width, setup.height);
    viewer.room->Show(1);
    viewer.room->SetRoomInfo(&entry);
    viewer.room->SetContent(0, options.Get("bottom-page").c_str());
    viewer.room->SetContent(1, options.Get("right-page").c_str());
    if (viewer.friends) {
        viewer.room->SetFriendStore(viewer.friends);
    }
    return true;
}

// Tells where the room's window is, once the main loop runs.
void ReportWindowPlace(Viewer& viewer) {
    platform::PostTask([&viewer] {
        if (!viewer.room || !viewer.room->Window()) {
            return;
        }
        const platform::Rect rect = platform::WindowRect(viewer.room->Window());
        (*viewer.report)("window " + std::to_string(rect.left) + " " + std::to_string(rect.top) +
                         " " + std::to_string(rect.Width()) + " " + std::to_string(rect.Height()));
    });
}

// The room from the module's entry points until it closes.
int ShowRoom(Viewer& viewer, panel::PanelModelInitFunction init,
             panel::PanelInterfaceCreateFunction create, const Options& options,
             const ViewerSetup& setup, const ProgramFolder& folder) {
    if (!init()) {
        std::cerr << "room-viewer: the room module did not start\n";
        return kExitFailed;
    }
    viewer.room = static_cast<panel::RoomPanelObject*>(create());
    if (!viewer.room) {
        return kExitFailed;
    }
    if (!OpenFrame(viewer, setup.width, setup.height)) {
        return kExitFailed;
    }
    if (!OpenRoomWindow(viewer, options, setup, folder)) {
        return kExitFailed;
    }
    WatchCommands(viewer);
    if (const auto quitAfter = Number(options.Get("quit-after")); quitAfter && *quitAfter > 0) {
        platform::SetTimer(viewer.frame, kQuitTimer, static_cast<unsigned>(*quitAfter));
    }
    ReportWindowPlace(viewer);
    platform::RunMessageLoop();
    return 0;
}

void CloseViewer(Viewer& viewer) {
    if (viewer.room) {
        viewer.room->Destroy();
        viewer.room = nullptr;
    }
    if (viewer.frame && platform::IsWindow(viewer.frame)) {
        platform::DestroyWindow(viewer.frame);
    }
    platform::UnregisterWindowClass(kViewerClass);
}

// The room module loaded through the panel contract, its room shown and closed again.
int RunRoomModule(const Options& options, const ViewerSetup& setup, const ProgramFolder& folder,
                  const Reporter& report, const std::string& staged) {
    const std::string modulePath =
        options.Has("module") ? options.Get("module") : staged + "/Panels/Zarnet.so";
    platform::Module module(modulePath);
    auto init = module.SymbolAs<panel::PanelModelInitFunction>(panel::kPanelModelInitName);
    auto create =
        module.SymbolAs<panel::PanelInterfaceCreateFunction>(panel::kPanelInterfaceCreateName);
    auto exit = module.SymbolAs<panel::PanelModelExitFunction>(panel::kPanelModelExitName);
    if (!init || !create || !exit) {
        std::cerr << "room-viewer: " << modulePath << ": " << module.Error() << "\n";
        return kExitUsage;
    }
    Viewer viewer;
    viewer.report = &report;
    lobby::LocalFriends friends;
    if (options.Has("friends")) {
        viewer.friends_path = options.Get("friends");
        if (friends.Load(viewer.friends_path) == lobby::LocalFriends::LoadResult::Damaged) {
            std::cerr << "room-viewer: " << viewer.friends_path
                      << " is damaged; it is kept aside when the store is saved\n";
        }
        viewer.friends = &friends;
    }
    const int result = ShowRoom(viewer, init, create, options, setup, folder);
    CloseViewer(viewer);
    exit();
    return result;
}

int Run(const Options& options) {
    const std::string staged = platform::ProgramFolder() + "../Lobby";
    ViewerSetup setup;
    if (StopStatus stop = Prepare(options, staged, setup)) {
        return *stop;
    }
    ProgramFolder folder;
    if (!folder.Make(staged, options.Get("ini"), setup.proxy, options.Get("games"))) {
        std::cerr << "room-viewer: cannot make a program folder\n";
        return kExitFailed;
    }
    if (!platform::StartWindowSystem(platform::Backend::Gtk)) {
        std::cerr << "room-viewer: no X display\n";
        return kExitFailed;
    }
    Reporter report(options.Get("report"));
    report("folder " + folder.Slash());
    const int result = RunRoomModule(options, setup, folder, report, staged);
    platform::StopWindowSystem();
    return result;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options =
        tool_support::ParseCommandLine(argc, argv, ViewerGrammar());
    if (!options) {
        return Usage();
    }
    return Run(*options);
}
