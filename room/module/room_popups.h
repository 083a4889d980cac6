#pragma once

// The room window's pop-ups over the table area: the player card, the table password box,
// the speaker panel, the find-seat, find-user, desk-rule and player information panels,
// the invitation pop-ups, the queue hint and the bank window. It builds them as children
// of the frame (which gets their notifications and hands them here), opens and fills them,
// and turns their buttons into the room's player actions and link requests.
//
// Threads: the window's thread, under the window's lock, as the frame.

#include "engine/ui/element.h"
#include "room/actions/room_actions.h"
#include "room/bank/bank_session.h"
#include "room/core/room_link.h"
#include "room/core/room_log.h"
#include "room/dialogs/desk_rule_form.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace room::bank {
class BankWindow;
} // namespace room::bank
namespace room::controls {
class PopupMenu;
} // namespace room::controls
namespace room::dialogs {
class TablePasswordBox;
class SpeakerPanel;
class FindSeatPanel;
class FindUserPanel;
class DeskRulePanel;
class PlayerInfoPanel;
} // namespace room::dialogs
namespace room::elements {
class InvitationPopups;
class QueueHint;
class TableView;
} // namespace room::elements

namespace room::module {

// What the pop-ups work with: the frame they belong to and the room's session parts.
struct PopupsContext {
    engine::Element& frame; // the parent and the listener of every pop-up
    RoomLink& link;
    RoomLog& log;
    actions::RoomActions& actions;
    bank::BankSession& bank;
    // The frame's seat locator and system tip.
    std::function<void(std::uint16_t table, std::uint8_t seat)> locate;
    std::function<void(const char* utf8)> tip;
};

class RoomPopups {
  public:
    explicit RoomPopups(PopupsContext context);
    ~RoomPopups();
    RoomPopups(const RoomPopups&) = delete;
    RoomPopups& operator=(const RoomPopups&) = delete;

    // `tableArea` anchors the panels shown over the tables; `table_view` draws the avatars.
    void Build(engine::Element* tableArea, elements::TableView* table_view);
    // The player information panel keeps its place at the table area's right edge.
    void Place(int tableAreaRight, int tableAreaTop);

    // A notification of one of the pop-ups; none when it is not theirs.
    std::optional<std::intptr_t> OnNotify(engine::Element* sender, int code, std::uintptr_t wparam);
    // Buttons of the invitation pop-ups and the queue hint (kNotifyPanel): whether taken.
    bool OnPanelButton(engine::Element* sender, std::uintptr_t value);

    void ShowBank();
    void ShowCard(PlayerKey player);
    void OpenFindSeat();
    // The desk rule: the panel loaded with the rule kept (1033, menu item 4).
    void OpenDeskRule();
    // The player information panel (576 with 1, card item 9).
    void ShowPlayerInfo(PlayerKey player);
    void OpenPasswordBox(std::uint16_t table, std::uint8_t seat);
    void OpenFindUserPanel();
    void FindUserTip(std::string_view utf8);
    void ShowSpeakerPanel(std::string_view utf8);
    bool InvitationOpenFrom(PlayerKey sender) const;
    void ShowInvitation(PlayerKey sender, std::uint16_t table, std::string_view utf8);
    void CloseInvitations();

    // A new room: nothing of the last one's invitations and queue hint is left.
    void OnRoomEntered();
    void OnTeamHint(const TeamHint& hint);
    // The own player stood up in a room that seats automatically.
    void OnOwnStanding();
    void ApplyBankView(const bank::BankView& view);

  private:
    void BuildCard();
    void BuildPanels();
    void BuildBankWindow();
    void FindSeat(bool sit, int wanted);
    // The rule the desk-rule panel filled, kept and sent (1042).
    void SendDeskRule();

    PopupsContext context_;
    engine::Element* table_area_ = nullptr;
    elements::TableView* table_view_ = nullptr;
    bank::BankWindow* bank_ = nullptr;
    dialogs::TablePasswordBox* password_box_ = nullptr;
    controls::PopupMenu* card_ = nullptr;
    dialogs::SpeakerPanel* speaker_ = nullptr;
    dialogs::FindUserPanel* find_user_ = nullptr;
    dialogs::FindSeatPanel* find_seat_ = nullptr;
    dialogs::DeskRulePanel* desk_rule_ = nullptr;
    dialogs::DeskRuleRecord desk_rule_record_{};
    dialogs::PlayerInfoPanel* player_info_ = nullptr;
    std::unique_ptr<elements::InvitationPopups> invitations_;
    std::unique_ptr<elements::QueueHint> queue_hint_;
    // The table of the last find-seat result (kNoTable: none yet).
    std::uint16_t found_table_ = kNoTable;
    PlayerKey card_player_ = 0;
};

} // namespace room::module
