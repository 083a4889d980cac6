#pragma once

// The room's invitation pop-ups ("QueryPanel", kind 1): one for each inviter while it is
// open, made when needed and reused once closed, each closing itself after 30 seconds.
// Each keeps the inviter's area and number id and the table among its six values; a
// button's event (kNotifyPanel) comes from the pop-up itself, whose table the room reads.

#include "platform/text/gbk_text.h"
#include "room/core/room_model.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {
class Element;
}
namespace room::dialogs {
class NoticeBox;
}

namespace room::elements {

class InvitationPopups {
  public:
    static constexpr int kSeconds = 30;

    // `parent` holds the pop-ups, `listener` hears their buttons.
    InvitationPopups(engine::Element& parent, engine::Element* listener)
        : parent_(parent), listener_(listener) {}

    // The pop-up now showing `text`, centred on `anchor`; null when none could be made.
    dialogs::NoticeBox* Show(PlayerKey sender, std::uint16_t table, const platform::GbkText& text,
                             const engine::Element* anchor);
    bool OpenFrom(PlayerKey sender) const;
    void CloseAll();
    // The table of the pop-up `element`, or nothing when it is none of them.
    std::optional<std::uint16_t> TableOf(const engine::Element* element) const;

  private:
    dialogs::NoticeBox* Free();

    engine::Element& parent_;
    engine::Element* listener_;
    std::vector<dialogs::NoticeBox*> popups_;
};

} // namespace room::elements
