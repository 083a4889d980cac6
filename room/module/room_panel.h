#pragma once

// The panel object of one room window: the 18 operations through which the lobby drives
// the room (create the window, hand over the login and the room, move, show, close, ...).

#include "panel/room_panel_object.h"
#include "room/core/room_entry.h"

#include <string>

namespace network_link {
class LinkLibrary;
}

namespace room::module {

class RoomApp;
class RoomFrame;

class RoomPanel final : public panel::RoomPanelObject {
  public:
    // `engine_ready`: whether the module's engine started; `links` may be null.
    RoomPanel(RoomApp& app, bool engine_ready, network_link::LinkLibrary* links);

    void Destroy() override;
    platform::WindowHandle CreatePanelWindow(const char* caption, platform::WindowHandle parent,
                                             std::intptr_t reserved,
                                             const char* resource_folder) override;
    platform::WindowHandle Window() override { return window_; }
    std::int32_t DestroyPanelWindow() override;
    std::int32_t Move(std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height) override;
    std::int32_t Show(std::int32_t flag) override;
    std::int32_t SetName(const char* name) override;
    const char* Name() override;
    std::int32_t Reserved8() override { return 0; }
    std::int32_t SetLoginRecord(const panel::LoginResultRecord* record) override;
    std::int32_t SetRoomInfo(const panel::RoomEntryRecord* record) override;
    std::int32_t Connect(std::int32_t flag) override;
    std::int32_t Close() override;
    std::int32_t MayClose(const char* text) override;
    std::int32_t SetContent(std::int32_t part, const char* address) override;
    std::int32_t SetFriendStore(panel::LocalFriendStore* store) override;
    std::int32_t Reserved16() override { return 0; }
    std::int32_t Reserved17() override { return 0; }

  private:
    ~RoomPanel() = default;
    // Runs `work` on the window's frame under the window's lock; false without a frame.
    template <class Work> bool WithFrame(Work&& work);

    RoomApp& app_;
    bool engine_ready_;
    network_link::LinkLibrary* links_;
    platform::WindowHandle window_ = nullptr;
    char name_[kNameSize] = {};
    panel::LoginResultRecord login_{};
    panel::RoomEntryRecord entry_{};
    bool has_entry_ = false;
    panel::LocalFriendStore* friends_ = nullptr;
};

} // namespace room::module
