// A room module of the tests that follows the panel contract: one child window per room
// object, every operation written to the file named by STUB_ROOM_LOG as
// "room<n> <operation> <detail>", and MayClose refusing while the file named by
// STUB_ROOM_REFUSE exists.

#include "panel/panel_module.h"
#include "panel/room_panel_object.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// The window class that PanelModelInit registers and that every room window of this module is
// created with.
constexpr char kClass[] = "StubRoomWindow";
// Numbers the room objects in creation order across the module, so the first is room1 and the
// second room2. Room 0 is used only for the exit line.
int g_rooms = 0;

// Opens the log in append mode for each line and closes it at once, so lines from every room and
// from PanelModelExit land in one file that can be read while rooms are still alive. Without
// STUB_ROOM_LOG nothing is written.
void Record(int room, const std::string& line) {
    if (const char* path = std::getenv("STUB_ROOM_LOG")) {
        std::ofstream(path, std::ios::app) << "room" << room << " " << line << "\n";
    }
}

// Copies at most limit bytes and stops early at a terminator. A null pointer is written as
// "(null)", so a log line can be built from whatever the launcher passes.
std::string Text(const char* text, std::size_t limit = 256) {
    return text ? std::string(text, strnlen(text, limit)) : std::string("(null)");
}

class StubRoom final : public panel::RoomPanelObject {
  public:
    StubRoom() : number_(++g_rooms) {}

    // Logs first, then destroys the window and deletes the object. Nothing may touch a member
    // after delete this, so it is the last step.
    void Destroy() override {
        Record(number_, "destroy");
        if (window_) {
            platform::DestroyWindow(window_);
        }
        delete this;
    }
    platform::WindowHandle CreatePanelWindow(const char* caption, platform::WindowHandle parent,
                                             std::intptr_t, const char* folder) override {
        // A second call on the same object returns null instead of making a second window.
        if (window_) {
            return nullptr;
        }
        window_ = platform::CreateWindow(platform::WindowCreation{
            kClass, Text(caption), platform::kStyleChild, platform::Rect{0, 0, 100, 100}, parent});
        Record(number_, "create " + Text(caption) + " " + Text(folder));
        return window_;
    }
    platform::WindowHandle Window() override { return window_; }
    std::int32_t DestroyPanelWindow() override { return 0; }
    std::int32_t Move(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) override {
        Record(number_, "move " + std::to_string(x) + "," + std::to_string(y) + "," +
                            std::to_string(w) + "," + std::to_string(h));
        return 1;
    }
    std::int32_t Show(std::int32_t flag) override {
        Record(number_, std::string("show ") + (flag ? "1" : "0"));
        return 1;
    }
    std::int32_t SetName(const char*) override { return 0; }
    const char* Name() override { return nullptr; }
    std::int32_t Reserved8() override { return 0; }
    std::int32_t SetLoginRecord(const panel::LoginResultRecord* record) override {
        Record(number_, "login " + (record ? Text(record->T1, 32) : std::string("(none)")));
        return 1;
    }
    std::int32_t SetRoomInfo(const panel::RoomEntryRecord* record) override {
        Record(number_,
               "room " + std::to_string(record->game_id) + "/" + std::to_string(record->room_id));
        return 1;
    }
    std::int32_t Connect(std::int32_t) override { return 1; }
    std::int32_t Close() override { return 1; }
    // The refusal file is checked on every call, so creating or removing it changes the answer at
    // once. The text the launcher passes is logged either way, which lets a caller check which
    // message was offered.
    std::int32_t MayClose(const char* text) override {
        const char* refuse = std::getenv("STUB_ROOM_REFUSE");
        bool refused = refuse && ::access(refuse, F_OK) == 0;
        Record(number_, std::string("may-close ") + (refused ? "no " : "yes ") + Text(text));
        return refused ? 0 : 1;
    }
    std::int32_t SetContent(std::int32_t part, const char* address) override {
        Record(number_, "content " + std::to_string(part) + " " + Text(address));
        return 1;
    }
    std::int32_t SetFriendStore(panel::LocalFriendStore* store) override {
        Record(number_, std::string("friends ") + (store ? "set" : "none"));
        return 1;
    }
    std::int32_t Reserved16() override { return 0; }
    std::int32_t Reserved17() override { return 0; }

  private:
    int number_;
    platform::WindowHandle window_ = nullptr;
};

} // namespace

// Registers the window class before any room object can create its window. Returning 1 is what
// lets RoomModule::Load accept the module.
PANEL_MODULE_EXPORT std::int32_t PanelModelInit() {
    platform::RegisterWindowClass(platform::WindowClass{kClass, platform::DefaultWindowProcedure});
    return 1;
}

// Each call makes a new numbered room object, which frees itself in Destroy.
PANEL_MODULE_EXPORT panel::PanelObject* PanelInterfaceCreate() {
    return new StubRoom();
}

// Logged as room0 so that its line can be told apart from every room's line and checked to come
// last.
PANEL_MODULE_EXPORT std::int32_t PanelModelExit() {
    Record(0, "exit");
    return 1;
}
