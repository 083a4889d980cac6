/*
 * Keeps a pool of invitation pop-ups under one parent. Free hands back the first hidden pop-up, or
 * makes, adds and builds a new one. Show fills that pop-up with the inviter's area, number id and
 * table. OpenFrom and TableOf read those values back, so the room can tell whether an inviter
 * already has a pop-up open and which table a pop-up refers to. CloseAll dismisses every pop-up
 * but keeps each one in the pool for reuse.
 */
#include "room/elements/invitation_popups.h"

#include "room/dialogs/notice_box.h"

namespace room::elements {

namespace {

constexpr int kKindInvitation = 1;
// The six values kept with a pop-up: the inviter's area and number id, then the table.
constexpr std::size_t kValueArea = 0;
constexpr std::size_t kValueId = 1;
constexpr std::size_t kValueTable = 2;

} // namespace

// A hidden pop-up counts as free, so closed or timed-out ones are reused before a new one is made;
// nothing here ever removes a pop-up from the pool.
dialogs::NoticeBox* InvitationPopups::Free() {
    for (dialogs::NoticeBox* popup : popups_) {
        if (!popup->IsVisible()) {
            return popup;
        }
    }
    auto made = std::make_unique<dialogs::NoticeBox>();
    // The pop-up's own skin item when there is one, the notice box's otherwise; without
    // either it still works, unskinned.
    const int w = dialogs::NoticeBox::kWidth, h = dialogs::NoticeBox::kHeight;
    // The three creations are tried in order and the first that succeeds is used; when all three
    // fail, nothing is added and the caller gets null.
    if (!made->CreateFromAnimation("QueryPanel", "Common.QueryPanel", 0, 9, w, h, listener_) &&
        !made->CreateFromAnimation("QueryPanel", "Common.Peltic", 0, 9, w, h, listener_) &&
        !made->Create("QueryPanel", w, h, listener_)) {
        return nullptr;
    }
    dialogs::NoticeBox* popup = parent_.AddChild(std::move(made), 0, 0);
    if (!popup->Build(kKindInvitation)) {
        return nullptr;
    }
    popup->SetTimeout(kSeconds);
    popups_.push_back(popup);
    return popup;
}

dialogs::NoticeBox* InvitationPopups::Show(PlayerKey sender, std::uint16_t table,
                                           const platform::GbkText& text,
                                           const engine::Element* anchor) {
    dialogs::NoticeBox* popup = Free();
    if (!popup) {
        return nullptr;
    }
    // The values go in the order read back by kValueArea, kValueId and kValueTable; the last three
    // stay zero.
    popup->ShowMessage(text, 0, anchor,
                       {KeyArea(sender), KeyId(sender), static_cast<std::int32_t>(table), 0, 0, 0});
    return popup;
}

bool InvitationPopups::OpenFrom(PlayerKey sender) const {
    for (const dialogs::NoticeBox* popup : popups_) {
        const auto& values = popup->values();
        if (popup->IsVisible() && values[kValueArea] == KeyArea(sender) &&
            values[kValueId] == KeyId(sender)) {
            return true;
        }
    }
    return false;
}

void InvitationPopups::CloseAll() {
    for (dialogs::NoticeBox* popup : popups_) {
        popup->Dismiss();
    }
}

std::optional<std::uint16_t> InvitationPopups::TableOf(const engine::Element* element) const {
    for (const dialogs::NoticeBox* popup : popups_) {
        if (popup == element) {
            return static_cast<std::uint16_t>(popup->values()[kValueTable]);
        }
    }
    return std::nullopt;
}

} // namespace room::elements
