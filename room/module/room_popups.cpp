/*
 * Builds the room window's pop-ups as children of the context's frame and turns what they report
 * into calls on the context's actions and link. The pop-ups are the player card menu, table
 * password box, speaker panel, seat finder, desk-rule and player information panels, user finder,
 * invitation pop-ups, queue hint and bank window. Build must run before anything else. Each
 * pointer stays null when its element could not be created, and every later method checks it
 * first. card_player_, found_table_ and desk_rule_record_ carry the card's player, the seat
 * search's resume point and the last filled rule between calls. With the log enabled, most
 * openings write the window coordinates of their targets' centres.
 */
#include "room/module/room_popups.h"

#include "engine/resources/resource_manager.h"
#include "engine/ui/element_root.h"
#include "platform/text/code_page.h"
#include "room/bank/bank_window.h"
#include "room/controls/popup_menu.h"
#include "room/dialogs/desk_rule_panel.h"
#include "room/dialogs/find_seat_panel.h"
#include "room/dialogs/find_user_panel.h"
#include "room/dialogs/notice_box.h"
#include "room/dialogs/panel_logic.h"
#include "room/dialogs/player_info_panel.h"
#include "room/dialogs/room_menus.h"
#include "room/dialogs/speaker_panel.h"
#include "room/dialogs/table_password_box.h"
#include "room/elements/invitation_popups.h"
#include "room/elements/queue_hint.h"
#include "room/elements/room_texts.h"
#include "room/elements/table_view.h"
#include "room/window/free_seat.h"

#include <cstdio>

namespace room::module {

namespace {

// The desk-rule panel without a skin of its own: room for the find button at y 300.
constexpr int kDeskRuleWidth = 320;
constexpr int kDeskRuleHeight = 340;
// The player information panel: this far in from the table area's right edge and down
// from its top.
constexpr int kPlayerInfoRight = 30;
constexpr int kPlayerInfoTop = 10;

// Where an element's centre is (window coordinates), as the log lines for support and
// tools give it.
std::string CentreOf(const engine::Element* e) {
    // Halves round down: an element at 100,50 that is 41 wide and 30 high gives "120,65".
    return std::to_string(e->AbsoluteX() + e->Width() / 2) + "," +
           std::to_string(e->AbsoluteY() + e->Height() / 2);
}

} // namespace

RoomPopups::RoomPopups(PopupsContext context) : context_(std::move(context)) {}

RoomPopups::~RoomPopups() = default;

// table_area_ is set before BuildPanels because the queue hint is built against it; table_view_ is
// kept for the avatar names of ShowPlayerInfo.
void RoomPopups::Build(engine::Element* tableArea, elements::TableView* table_view) {
    table_area_ = tableArea;
    table_view_ = table_view;
    BuildCard();
    BuildPanels();
    BuildBankWindow();
}

void RoomPopups::BuildCard() {
    engine::Element& frame = context_.frame;
    auto card = std::make_unique<controls::PopupMenu>();
    // The skinned menu is tried first, and a plain 160 by 40 one only if that fails; either way it
    // stays hidden until ShowCard fills it.
    if (card->CreateFromAnimation("FastMenu", "Common.MenuFrameBack", 0, 1, 0, 0, &frame) ||
        card->Create("FastMenu", 160, 40, &frame)) {
        card_ = frame.AddChild(std::move(card), 0, 0);
        card_->Build();
        card_->Show(false);
    }
    auto box = std::make_unique<dialogs::TablePasswordBox>();
    // The password box has no fallback: if its skin fails, password_box_ stays null and
    // OpenPasswordBox does nothing.
    if (box->CreateFromAnimation("UnlockBox", "Common.Peltic", 0, 9, 222, 100, &frame)) {
        password_box_ = frame.AddChild(std::move(box), 0, 0);
        password_box_->Build();
    }
    auto speaker = std::make_unique<dialogs::SpeakerPanel>();
    if (speaker->CreateFromAnimation("SpeakPanel", "Common.Peltic", 0, 9, 400, 170, &frame)) {
        speaker_ = frame.AddChild(std::move(speaker), 0, 0);
        speaker_->Build();
    }
}

void RoomPopups::BuildPanels() {
    engine::Element& frame = context_.frame;
    auto seats = std::make_unique<dialogs::FindSeatPanel>();
    // Same two-step creation as the other panels: the panel's own skin first, then the common one
    // at 260 by 180.
    if (seats->CreateFromAnimation("uiFindSeat", "Common.FindSeatPanel", 0, 1, 0, 0, &frame) ||
        seats->CreateFromAnimation("uiFindSeat", "Common.Peltic", 0, 9, 260, 180, &frame)) {
        find_seat_ = frame.AddChild(std::move(seats), 100, 100);
        find_seat_->Build();
        find_seat_->Show(false); // until the join button opens it
    }
    auto rule = std::make_unique<dialogs::DeskRulePanel>();
    if (rule->CreateFromAnimation("uiDeskRule", "Common.DeskRulePanel", 0, 1, 0, 0, &frame) ||
        rule->CreateFromAnimation("uiDeskRule", "Common.Peltic", 0, 9, kDeskRuleWidth,
                                  kDeskRuleHeight, &frame)) {
        desk_rule_ = frame.AddChild(std::move(rule), 100, 100);
        desk_rule_->Build();
        desk_rule_->Show(false); // until the setup button or the room menu opens it
    }
    auto info = std::make_unique<dialogs::PlayerInfoPanel>();
    // Created at its fixed size at 0,0; Place later moves it beside the table area.
    if (info->Create("FastMenu", dialogs::PlayerInfoPanel::kWidth,
                     dialogs::PlayerInfoPanel::kHeight, &frame)) {
        player_info_ = frame.AddChild(std::move(info), 0, 0);
        player_info_->Build();
    }
    auto find = std::make_unique<dialogs::FindUserPanel>();
    if (find->CreateFromAnimation("uiFindUser", "Common.FindUserPanel", 0, 1, 0, 0, &frame) ||
        find->CreateFromAnimation("uiFindUser", "Common.Peltic", 0, 9, 260, 180, &frame)) {
        find_user_ = frame.AddChild(std::move(find), 0, 0);
        find_user_->Build();
    }
    invitations_ = std::make_unique<elements::InvitationPopups>(frame, &frame);
    queue_hint_ = std::make_unique<elements::QueueHint>();
    // A queue hint that fails to build is dropped, so OnPanelButton, OnTeamHint and the other
    // queue calls skip it.
    if (!queue_hint_->Build(frame, &frame, table_area_, &context_.log)) {
        queue_hint_.reset();
    }
}

void RoomPopups::BuildBankWindow() {
    // The keyboard's picture is the module's own; without it there is no bank window.
    if (!engine::HasResource(engine::ResourceKind::Texture, "VirtualKeyboard") &&
        !engine::AddModuleResource(engine::ResourceKind::Texture, "VirtualKeyboard", "PNG", 126)) {
        context_.log.Line(
            "添加 ResType_Texture 资源 VirtualKeyboard(IDR_PNG_VIRTUALKEYBOARD) 失败");
        return;
    }
    auto window = std::make_unique<bank::BankWindow>(context_.bank);
    // A failed Create discards the window, leaving the same null bank_ as above.
    if (!window->Create("BankWindow", bank::BankWindow::kWidth, bank::BankWindow::kHeight,
                        &context_.frame)) {
        return;
    }
    window->SetDraggable(true);
    // Placed at 40,90 and hidden until ShowBank; since it is draggable, ShowBank shows it wherever
    // it was left.
    bank_ = context_.frame.AddChild(std::move(window), 40, 90);
    bank_->Build();
    bank_->Show(false);
}

// With the table area's right edge at 900, its top at 60 and the panel 300 wide, the panel goes to
// 570,70.
void RoomPopups::Place(int tableAreaRight, int tableAreaTop) {
    if (player_info_) {
        player_info_->MoveTo(tableAreaRight - kPlayerInfoRight - player_info_->Width(),
                             tableAreaTop + kPlayerInfoTop);
    }
}

// Returns std::nullopt for codes it does not handle, so the caller can route them elsewhere. A
// card item gives 1, and the other handled codes give 0.
std::optional<std::intptr_t> RoomPopups::OnNotify(engine::Element* sender, int code,
                                                  std::uintptr_t wparam) {
    if (code == controls::kNotifyMenuItem && sender == card_) {
        // card_player_ is the player the last ShowCard was opened for.
        context_.actions.CardItem(static_cast<std::int32_t>(wparam), card_player_);
        return 1;
    }
    switch (code) {
    case dialogs::kNotifyTablePassword:
        if (password_box_) {
            context_.actions.EnterTablePassword(password_box_->table(), password_box_->seat(),
                                                password_box_->Password());
        }
        return 0;
    case dialogs::kNotifySpeakerSend:
        // Speaker, seat, user and desk-rule notices count only when they come from their own
        // panel.
        if (speaker_ && sender == speaker_) {
            context_.actions.SpeakerSend(speaker_->SentText());
        }
        return 0;
    case dialogs::kNotifyFindNext:
    case dialogs::kNotifyFindSit:
        if (sender == find_seat_ && find_seat_) {
            // kNotifyFindSit also takes the seat, while kNotifyFindNext only locates it; wparam is
            // what the panel asks for.
            FindSeat(code == dialogs::kNotifyFindSit, static_cast<int>(wparam));
        }
        return 0;
    case dialogs::kNotifyFindUser:
        if (find_user_ && sender == find_user_) {
            context_.actions.FindUser(find_user_->FoundText());
        }
        return 0;
    case dialogs::kNotifyDeskRule:
        if (desk_rule_ && sender == desk_rule_) {
            SendDeskRule();
        }
        return 0;
    default:
        return std::nullopt;
    }
}

// Returns true when the sender is the queue hint or an invitation pop-up, meaning the button is
// handled here; false lets the caller try others.
bool RoomPopups::OnPanelButton(engine::Element* sender, std::uintptr_t value) {
    if (queue_hint_ && queue_hint_->Raised(sender)) {
        // Only value 1 asks for automatic queueing; any other value from the hint is still taken
        // as handled.
        if (value == 1) {
            context_.actions.AutoQueue();
        }
        return true;
    }
    const std::optional<std::uint16_t> table =
        invitations_ ? invitations_->TableOf(sender) : std::nullopt;
    if (!table) {
        return false;
    }
    // 1 and 4 (close, decline) only close the pop-up, which it has done itself.
    if (value == static_cast<std::uintptr_t>(dialogs::InvitationButton::kLocate)) {
        context_.actions.InvitationLocate(*table);
    } else if (value == static_cast<std::uintptr_t>(dialogs::InvitationButton::kSitDown)) {
        context_.actions.InvitationJoin(*table);
    }
    // Every invitation button is logged, the closing ones included.
    if (context_.log.Enabled()) {
        context_.log.Line("INVITATION-BUTTON: table=" + std::to_string(*table) +
                          " value=" + std::to_string(value));
    }
    return true;
}

void RoomPopups::ShowBank() {
    // An already open bank is left as it is, so its layout is logged only when it opens.
    if (!bank_ || bank_->IsVisible()) {
        return;
    }
    bank_->Show(true);
    bank_->BringToFront();
    if (!context_.log.Enabled()) {
        return;
    }
    // Where the bank's targets are (window coordinates), for support and tools.
    const auto at = CentreOf;
    context_.log.Line("BANK-LAYOUT: origin=" + std::to_string(bank_->AbsoluteX()) + "," +
                      std::to_string(bank_->AbsoluteY()) +
                      " deposit-tab=" + at(bank_->Tab(bank::BankPage::kDeposit)) +
                      " fetch-tab=" + at(bank_->Tab(bank::BankPage::kFetch)) +
                      " deposit-amount=" + at(bank_->DepositAmount()) +
                      " deposit-submit=" + at(bank_->Submit(bank::BankPage::kDeposit)) +
                      " fetch-amount=" + at(bank_->FetchAmount()) +
                      " fetch-password=" + at(bank_->FetchPassword()) +
                      " fetch-submit=" + at(bank_->Submit(bank::BankPage::kFetch)) +
                      " continue=" + at(bank_->ContinueButton()) +
                      " password-tab=" + at(bank_->Tab(bank::BankPage::kPassword)) +
                      " new-password=" + at(bank_->NewPassword()) +
                      " new-password-again=" + at(bank_->NewPasswordAgain()) +
                      " password-submit=" + at(bank_->Submit(bank::BankPage::kPassword)));
}

void RoomPopups::ShowCard(PlayerKey player) {
    if (!card_) {
        return;
    }
    const std::vector<actions::CardLine> lines = context_.actions.CardFor(player);
    // With no card lines no menu opens, and card_player_ keeps the player of the previous card.
    if (lines.empty()) {
        return;
    }
    card_player_ = player;
    dialogs::FillCardMenu(*card_, lines);
    engine::Element& frame = context_.frame;
    // The card opens at the last mouse position, or at the frame's centre when the frame has no
    // root, and is kept inside the frame's rectangle.
    engine::ElementPoint at{frame.Width() / 2, frame.Height() / 2};
    if (frame.GetRoot()) {
        at = frame.GetRoot()->LastMousePosition();
    }
    card_->ShowAt(at.x, at.y, {0, 0, frame.Width(), frame.Height()});
    if (!context_.log.Enabled()) {
        return;
    }
    // Where the card's items are (window coordinates), for support and tools.
    std::string line = "CARD-MENU: player=" + std::to_string(KeyId(player));
    // Only items that take input are logged, each at 20 right of its left edge and half its height
    // down; lines[i] gives the id of the item at the same index.
    for (std::size_t i = 0; i < card_->ItemCount(); ++i) {
        const engine::Label* item = card_->Item(i);
        if (item->TakesInput()) {
            line += " item" + std::to_string(lines[i].id) + "=" +
                    std::to_string(item->AbsoluteX() + 20) + "," +
                    std::to_string(item->AbsoluteY() + item->Height() / 2);
        }
    }
    context_.log.Line(line);
}

void RoomPopups::OpenFindSeat() {
    if (!find_seat_) {
        return;
    }
    // Opening resets the search, so it starts again at table 1.
    found_table_ = 0;
    find_seat_->MoveTo(100, 100);
    find_seat_->Show(true);
    find_seat_->BringToFront();
    if (context_.log.Enabled()) {
        // Where the panel's buttons are (window coordinates), for support and tools.
        context_.log.Line("FIND-SEAT-PANEL: find=" + CentreOf(find_seat_->FindButton()) +
                          " join=" + CentreOf(find_seat_->JoinButton()) +
                          " any-table=" + CentreOf(find_seat_->Option(3)) +
                          " close=" + CentreOf(find_seat_->CloseButton()));
    }
}

void RoomPopups::FindSeat(bool sit, int wanted) {
    // The search goes on after the last result; 0 and kNoTable both start at table 1.
    const std::uint16_t start = found_table_ == kNoTable || found_table_ == 0
                                    ? 1
                                    : static_cast<std::uint16_t>(found_table_ + 1);
    // The search reads the room's model inside the link's WithModel.
    const window::SeatPick pick = context_.link.WithModel(
        [&](const RoomModel& model) { return window::FindFreeSeat(model, start, wanted); });
    if (context_.log.Enabled()) {
        context_.log.Line("FIND-SEAT: wanted=" + std::to_string(wanted) +
                          (pick.found() ? " table=" + std::to_string(pick.table) +
                                              " seat=" + std::to_string(pick.seat)
                                        : std::string(" none")));
    }
    // With nothing found, found_table_ is unchanged, so the next search starts where this one did.
    if (!pick.found()) {
        find_seat_->ShowTip(platform::GbkText::FromUtf8("未找到符合条件的位置。"));
        return;
    }
    // The result is kept before locating, so the next search resumes after it, and the seat is
    // shown before a sit is asked for.
    found_table_ = pick.table;
    context_.locate(pick.table, pick.seat);
    if (sit) {
        context_.actions.PickSeat(pick.table, pick.seat);
    }
}

void RoomPopups::OpenDeskRule() {
    if (!desk_rule_) {
        return;
    }
    desk_rule_->MoveTo(100, 100);
    // The panel is filled from desk_rule_record_, the record SendDeskRule last filled.
    desk_rule_->Load(desk_rule_record_);
    if (!context_.log.Enabled()) {
        return;
    }
    // Where the panel's switches, boxes and buttons are (window coordinates), for tools.
    const auto at = CentreOf;
    using Limit = dialogs::DeskRulePanel::Limit;
    char flags[8];
    // Byte 0 of the record is logged as the flags; a value of 5 is written as "0x05".
    std::snprintf(flags, sizeof flags, "0x%02X", unsigned{desk_rule_record_[0]});
    context_.log.Line(
        std::string("DESK-RULE-PANEL: flags=") + flags + " lock=" + at(desk_rule_->LockSwitch()) +
        " rate=" + at(desk_rule_->Switch(Limit::kRate)) +
        " rate-box=" + at(desk_rule_->Box(Limit::kRate)) +
        " min-score=" + at(desk_rule_->Switch(Limit::kMinScore)) +
        " min-score-box=" + at(desk_rule_->Box(Limit::kMinScore)) +
        " max-score=" + at(desk_rule_->Switch(Limit::kMaxScore)) + " max-score-box=" +
        at(desk_rule_->Box(Limit::kMaxScore)) + " password=" + at(desk_rule_->PasswordBox()) +
        " ok=" + at(desk_rule_->FindButton()) + " close=" + at(desk_rule_->CloseButton()));
}

void RoomPopups::SendDeskRule() {
    // The record is kept even when the send fails, so the panel reopens with what was entered.
    desk_rule_record_ = desk_rule_->Fill();
    // The filled record is turned into the DeskRule that goes to the link.
    const DeskRule rule = dialogs::DeskRuleOf(desk_rule_record_);
    const bool sent = context_.link.SendDeskRule(rule);
    // A failed send is reported with a tip and is still logged, as not sent.
    if (!sent) {
        context_.tip("您已经与服务器失去连接，请重新进入房间！");
    }
    if (context_.log.Enabled()) {
        // What the rule asks for; the table password itself stays out of the log.
        char flags[8];
        std::snprintf(flags, sizeof flags, "0x%02X", unsigned{rule.flags});
        context_.log.Line(std::string("DESK-RULE: flags=") + flags +
                          " password=" + (rule.password.empty() ? "none" : "set") +
                          " rate=" + std::to_string(rule.disconnect_rate) +
                          " min-score=" + std::to_string(rule.min_score) + " max-score=" +
                          std::to_string(rule.max_score) + (sent ? " sent" : " not sent"));
    }
}

void RoomPopups::ShowPlayerInfo(PlayerKey player) {
    if (!player_info_) {
        return;
    }
    const std::optional<PlayerRecord> record =
        context_.link.WithModel([&](const RoomModel& model) -> std::optional<PlayerRecord> {
            // The record is copied out while the model is held, so it stays valid after WithModel
            // returns; an unknown player shows nothing.
            const PlayerEntry* entry = model.FindPlayer(player);
            return entry ? std::optional<PlayerRecord>(entry->record) : std::nullopt;
        });
    if (!record) {
        return;
    }
    const std::string avatar =
        table_view_ ? table_view_->AvatarName(record->face, record->sex) : std::string();
    player_info_->ShowPlayer(*record, avatar);
    if (!context_.log.Enabled()) {
        return;
    }
    // What the panel shows, one line, for support and tools.
    const dialogs::PlayerInfoText text = dialogs::PlayerInformation(*record);
    std::string shown = text.first + "\n" + text.second;
    // Blank lines become separators, then single breaks become spaces: "A\n\nB\nC" turns into "A |
    // B C".
    for (std::size_t at = shown.find("\n\n"); at != std::string::npos;
         at = shown.find("\n\n", at)) {
        shown.replace(at, 2, " | ");
    }
    for (char& c : shown) {
        c = c == '\n' ? ' ' : c;
    }
    context_.log.Line("PLAYER-INFO: player=" + std::to_string(KeyId(player)) +
                      " at=" + std::to_string(player_info_->AbsoluteX()) + "," +
                      std::to_string(player_info_->AbsoluteY()) + " text=" + shown);
}

void RoomPopups::OpenPasswordBox(std::uint16_t table, std::uint8_t seat) {
    if (password_box_) {
        const engine::Element& frame = context_.frame;
        // Centred in the frame: an 800 by 600 frame and a 222 by 100 box put it at 289,250.
        password_box_->MoveTo((frame.Width() - password_box_->Width()) / 2,
                              (frame.Height() - password_box_->Height()) / 2);
        // The box keeps the table and seat it was opened for; the kNotifyTablePassword case reads
        // them back.
        password_box_->Open(table, seat);
    }
}

void RoomPopups::OpenFindUserPanel() {
    if (!find_user_) {
        return;
    }
    const engine::Element& frame = context_.frame;
    find_user_->MoveTo((frame.Width() - find_user_->Width()) / 2,
                       (frame.Height() - find_user_->Height()) / 2);
    find_user_->Open();
    if (context_.log.Enabled()) {
        // Where the panel's targets are (window coordinates), for support and tools.
        context_.log.Line("FIND-USER-PANEL: box=" + CentreOf(find_user_->Box()) +
                          " find=" + CentreOf(find_user_->FindButton()));
    }
}

void RoomPopups::FindUserTip(std::string_view utf8) {
    if (find_user_) {
        find_user_->ShowTip(platform::GbkText::FromUtf8(utf8));
    }
    // The tip is logged even without a find-user panel.
    if (context_.log.Enabled()) {
        context_.log.Line("FIND-USER: tip=" + std::string(utf8));
    }
}

void RoomPopups::ShowSpeakerPanel(std::string_view utf8) {
    if (!speaker_) {
        return;
    }
    speaker_->ShowText(platform::GbkText::FromUtf8(utf8), table_area_);
    // The text is logged only when the panel is visible after ShowText.
    if (context_.log.Enabled() && speaker_->IsVisible()) {
        // What the panel says and where its targets are (window coordinates), for tools.
        context_.log.Line("SPEAKER-PANEL: box=" + CentreOf(speaker_->Box()) + " send=" +
                          CentreOf(speaker_->SendButton()) + " text=" + std::string(utf8));
    }
}

bool RoomPopups::InvitationOpenFrom(PlayerKey sender) const {
    return invitations_ && invitations_->OpenFrom(sender);
}

void RoomPopups::ShowInvitation(PlayerKey sender, std::uint16_t table, std::string_view utf8) {
    dialogs::NoticeBox* popup =
        invitations_
            ? invitations_->Show(sender, table, platform::GbkText::FromUtf8(utf8), table_area_)
            : nullptr;
    // No pop-up, whether for lack of invitation pop-ups or because Show gave none, means nothing
    // to log.
    if (!popup || !context_.log.Enabled()) {
        return;
    }
    // Who invites and where the pop-up's buttons are (window coordinates), for tools.
    auto at = [popup](dialogs::InvitationButton which) { return CentreOf(popup->Button(which)); };
    context_.log.Line("INVITATION: from=" + std::to_string(KeyId(sender)) + " table=" +
                      std::to_string(table) + " locate=" + at(dialogs::InvitationButton::kLocate) +
                      " sit=" + at(dialogs::InvitationButton::kSitDown) + " decline=" +
                      at(dialogs::InvitationButton::kDecline) + " text=" + std::string(utf8));
}

void RoomPopups::CloseInvitations() {
    if (invitations_) {
        invitations_->CloseAll();
    }
}

void RoomPopups::OnRoomEntered() {
    // Entering a room closes every invitation and has the queue hint forget its state.
    CloseInvitations();
    if (queue_hint_) {
        queue_hint_->Forget();
    }
}

void RoomPopups::OnTeamHint(const TeamHint& hint) {
    if (!queue_hint_) {
        return;
    }
    // Queueing is offered only when the own player exists and stands and the room is of the
    // auto-seat kind; any other case passes false to the hint.
    const bool mayQueue = context_.link.WithModel([](const RoomModel& model) {
        const PlayerEntry* own = model.Own();
        return own && own->record.state == US_STAND &&
               model.roomKind() == actions::kAutoSeatRoomKind;
    });
    queue_hint_->OnMessage(hint, mayQueue);
}

void RoomPopups::OnOwnStanding() {
    if (queue_hint_) {
        queue_hint_->OnOwnStanding();
    }
}

void RoomPopups::ApplyBankView(const bank::BankView& view) {
    if (bank_) {
        bank_->Apply(view);
    }
}

} // namespace room::module
