/*
 * Implements the panel object through which the lobby drives one room window. It keeps what the
 * lobby hands over (login record, room entry, name, friend store) and passes it to the window's
 * RoomFrame through WithFrame. WithFrame finds the root window, takes its lock and runs the work
 * only when a frame is present. Login, entry and friend store are kept even while no window
 * exists, so a later call can hand them on. Most operations return 1 on success and 0 without a
 * window or without input.
 */
#include "room/module/room_panel.h"

#include "engine/files/resource_files.h"
#include "engine/log/engine_log.h"
#include "engine/window_host/root_window.h"
#include "room/module/room_app.h"
#include "room/module/room_frame.h"

#include <cstring>

namespace room::module {

namespace {

// A fixed text field, read up to its terminator or its end.
constexpr std::uint32_t kRoomWindowStyle = 0x2000002;

} // namespace

RoomPanel::RoomPanel(RoomApp& app, bool engine_ready, network_link::LinkLibrary* links)
    : app_(app), engine_ready_(engine_ready), links_(links) {}

template <class Work> bool RoomPanel::WithFrame(Work&& work) {
    engine::RootWindow* root = window_ ? engine::FindRootWindow(window_) : nullptr;
    if (!root) {
        return false;
    }
    engine::RootWindow::Guard guard(*root);
    RoomFrame* frame = RoomApp::FrameOf(window_);
    if (!frame) {
        return false;
    }
    work(*frame);
    return true;
}

// The destructor is private, so Destroy is how the object ends: the window goes first, then the
// object.
void RoomPanel::Destroy() {
    DestroyPanelWindow();
    delete this;
}

platform::WindowHandle RoomPanel::CreatePanelWindow(const char* caption,
                                                    platform::WindowHandle parent, std::intptr_t,
                                                    const char* resource_folder) {
    // Without a started engine, or with a window already made, the result is null.
    if (!engine_ready_ || window_) {
        return nullptr;
    }
    const std::string folder = resource_folder ? resource_folder : "";
    engine::SetResourceDirectory(folder.c_str());
    // The frame's setup is handed over before the window exists.
    app_.PrepareFrame(RoomSetup{folder, links_});
    platform::WindowHandle window =
        engine::CreateRootWindow(caption ? caption : "", 640, 480, kRoomWindowStyle, parent);
    if (!window) {
        return nullptr;
    }
    // A window that cannot run is destroyed and null is returned, so window_ stays null.
    if (!engine::RunRootWindow(window, 1, 0, 30, 1)) {
        engine::DestroyRootWindow(window);
        return nullptr;
    }
    window_ = window;
    // A friend store given before the window existed reaches the new frame here.
    if (friends_) {
        WithFrame([&](RoomFrame& frame) { frame.SetFriendStore(friends_); });
    }
    return window_;
}

std::int32_t RoomPanel::DestroyPanelWindow() {
    if (!window_) {
        return 0;
    }
    platform::WindowHandle window = window_;
    // window_ is cleared before destroying, so a panel operation reached during destruction finds
    // no window.
    window_ = nullptr;
    engine::DestroyRootWindow(window);
    return 1;
}

std::int32_t RoomPanel::Move(std::int32_t x, std::int32_t y, std::int32_t width,
                             std::int32_t height) {
    if (!window_) {
        return 0;
    }
    // Width and height become the right and bottom edges: 10,20 with 640 by 480 gives
    // 10,20,650,500.
    return platform::MoveWindow(window_, platform::Rect{x, y, x + width, y + height}) ? 1 : 0;
}

std::int32_t RoomPanel::Show(std::int32_t flag) {
    if (!window_) {
        return 0;
    }
    platform::ShowWindow(window_, flag ? platform::ShowMode::Show : platform::ShowMode::Hide);
    if (flag) {
        platform::SetFocus(window_);
    }
    return 1;
}

std::int32_t RoomPanel::SetName(const char* name) {
    if (!name || !*name) {
        return 0;
    }
    // Longer names are cut to kNameSize - 1 bytes and terminated; a null or empty name leaves the
    // old one in place.
    std::strncpy(name_, name, kNameSize - 1);
    name_[kNameSize - 1] = '\0';
    return 1;
}

const char* RoomPanel::Name() {
    return name_[0] ? name_ : nullptr;
}

std::int32_t RoomPanel::SetLoginRecord(const panel::LoginResultRecord* record) {
    if (!record) {
        return 0;
    }
    login_ = *record;
    // The password never reaches a log.
    engine::LogPrintf(0, "LOGIN: \n Customer:%s", login_.Account().Bytes().c_str());
    return 1;
}

std::int32_t RoomPanel::SetRoomInfo(const panel::RoomEntryRecord* record) {
    if (!record) {
        return 0;
    }
    // The entry is stored before entering, so Connect can repeat it even when no frame exists now.
    entry_ = *record;
    has_entry_ = true;
    const RoomEntry entry = FromRecord(entry_);
    const bool entered = WithFrame([&](RoomFrame& frame) {
        frame.SetLogin(login_);
        frame.Enter(entry, 0);
    });
    return entered ? 1 : 0;
}

std::int32_t RoomPanel::Connect(std::int32_t flag) {
    if (!has_entry_) {
        return 0;
    }
    const RoomEntry entry = FromRecord(entry_);
    // A nonzero flag asks for a new connection.
    return WithFrame([&](RoomFrame& frame) {
        frame.SetLogin(login_);
        frame.Enter(entry, flag ? kEnterNewConnection : 0);
    })
               ? 1
               : 0;
}

std::int32_t RoomPanel::Close() {
    if (!window_) {
        return 0;
    }
    // Closing is posted rather than done here; the window handles its close message later.
    return platform::PostMessage(window_, platform::kMessageClose) ? 1 : 0;
}

std::int32_t RoomPanel::MayClose(const char* text) {
    bool may = true;
    // Without a frame the answer stays 1.
    WithFrame([&](RoomFrame& frame) { may = frame.MayClose(text ? text : ""); });
    return may ? 1 : 0;
}

std::int32_t RoomPanel::SetContent(std::int32_t part, const char* address) {
    // Only parts 0 and 1 with an address reach the frame; the result is 1 either way.
    if ((part == 0 || part == 1) && address) {
        WithFrame([&](RoomFrame& frame) { frame.SetContent(part, address); });
    }
    return 1;
}

std::int32_t RoomPanel::SetFriendStore(panel::LocalFriendStore* store) {
    // Kept for a window created later.
    friends_ = store;
    WithFrame([&](RoomFrame& frame) { frame.SetFriendStore(store); });
    return 1;
}

} // namespace room::module
