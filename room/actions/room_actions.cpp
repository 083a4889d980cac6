/*
 * Carries out the room window's player actions. Each handler reads the room model through the port
 * and consults the prop records, the prop catalogue, the friend actions and the seat flow, then
 * sends or shows its result through the port. Player lookups copy the entry out of the ReadModel
 * callback, and later steps use that copy. own_ starts at 0 and reaches the friend and prop
 * records only through SetOwn, so own-player checks depend on that call.
 */
#include "room/actions/room_actions.h"

#include "platform/text/code_page.h"
#include "room/actions/invitation_rules.h"
#include "room/actions/queue_hint_record.h"
#include "room/core/chat_lines.h"
#include "room/core/text_format.h"

namespace room::actions {

// The friend actions start with own key 0 until SetOwn; the seat flow shares the same port.
RoomActions::RoomActions(RoomActionsPort& port, panel::LocalFriendStore* friends,
                         props::PropsRecords& props)
    : port_(port), seats_(port), friends_(friends, 0), props_(props) {}

// The key is passed on so that the friend and prop lookups of the own player agree with own_.
void RoomActions::SetOwn(PlayerKey own) {
    own_ = own;
    friends_.SetOwn(own);
    props_.SetOwn(own);
}

// The entry is copied inside the callback; the result is nullopt when the key is not in the model.
std::optional<PlayerEntry> RoomActions::Player(PlayerKey key) {
    std::optional<PlayerEntry> found;
    port_.ReadModel([&](const RoomModel& m) {
        if (const PlayerEntry* e = m.FindPlayer(key)) {
            found = *e;
        }
    });
    return found;
}

std::optional<PlayerEntry> RoomActions::OwnEntry() {
    return Player(own_);
}

// The connection state is read outside the model read. The seat flow then decides the pick from
// the described situation.
bool RoomActions::PickSeat(std::uint16_t table, std::uint8_t seat) {
    SeatSituation situation;
    const bool connected = port_.Connected();
    port_.ReadModel([&](const RoomModel& m) {
        situation = DescribeSeat(m, table, seat, connected, seats_.PasswordPending());
    });
    return seats_.Pick(situation);
}

// The password goes to the seat flow before the pick, so the pick that follows can use it.
bool RoomActions::EnterTablePassword(std::uint16_t table, std::uint8_t seat,
                                     std::string_view password) {
    seats_.EnterPassword(table, seat, password);
    return PickSeat(table, seat);
}

// Starts only while the own player is sitting down; otherwise false is returned and nothing is
// sent.
bool RoomActions::Start() {
    const auto own = OwnEntry();
    if (!own || own->record.state != US_SITDOWN) {
        return false;
    }
    return seats_.Start(own->record.table, own->record.seat);
}

// A missing subject gives an empty card. A missing own record only disables the kick item.
std::vector<CardLine> RoomActions::CardFor(PlayerKey player) {
    const auto entry = Player(player);
    const auto own = OwnEntry();
    if (!entry) {
        return {};
    }
    CardSubject subject;
    // The pointers refer to the local copies, which live until PlayerCardLines returns.
    subject.player = &entry->record;
    subject.own = own ? &own->record : nullptr;
    subject.charm = props_.Charm(player);
    subject.roses = props_.Count(player, kPropRose);
    subject.diamonds = props_.Count(player, kPropDiamond);
    subject.is_friend = friends_.IsFriend(player);
    subject.blacklisted = friends_.IsBlacklisted(player);
    return PlayerCardLines(subject);
}

void RoomActions::CardItem(std::int32_t item, PlayerKey player) {
    const auto entry = Player(player);
    if (!entry) {
        return;
    }
    const PlayerRecord& p = entry->record;
    // Seated means both a table and a seat are set.
    const bool seated = p.table != kNoTable && p.seat != kNoSeat;
    switch (item) {
    case kItemPlayerInfo:
        port_.ShowPlayerInformation(player);
        return;
    case kItemWatch:
        if (seated) {
            PickSeat(p.table, p.seat);
        }
        return;
    case kItemLocate:
        if (seated) {
            port_.LocateSeat(p.table, p.seat);
        }
        return;
    case kItemKick:
        if (seated) {
            port_.SendKick(player);
        }
        return;
    // The tip is shown only when the send reports success.
    case kItemInvite:
        if (port_.SendInvite(player, kInviteToTable)) {
            port_.SystemTip(InvitedTip(platform::GbkText::FromBytes(p.nickname)));
        }
        return;
    case kItemCallFriend:
        if (port_.SendInvite(player, kCallFriend)) {
            port_.SystemTip(CalledFriendTip(player, platform::GbkText::FromBytes(p.nickname)));
        }
        return;
    case kItemRose:
        Give(kPropRose, player);
        return;
    case kItemDiamond:
        Give(kPropDiamond, player);
        return;
    case kItemAddFriend:
    case kItemRemoveFriend:
    // The notice appears only when there is text, but the player's list entry is refreshed with
    // the new mark every time.
    case kItemBlacklist: {
        const platform::GbkText nickname = platform::GbkText::FromBytes(p.nickname);
        const FriendResult result = item == kItemAddFriend ? friends_.AddFriend(player, nickname)
                                    : item == kItemRemoveFriend
                                        ? friends_.RemoveFriend(player)
                                        : friends_.ToggleBlacklist(player, nickname);
        if (!result.text.empty()) {
            port_.NoticeBox(result.text);
        }
        port_.RefreshPlayer(player, result.mark);
        return;
    }
    default:
        return;
    }
}

// A player not in the room gets nothing. An own count of zero or below shows a notice and opens
// the shop without sending.
bool RoomActions::Give(std::int32_t prop, PlayerKey player, std::int32_t count) {
    const auto entry = Player(player);
    if (!entry) {
        return false;
    }
    if (props_.Count(own_, prop) <= 0) {
        port_.NoticeBox(prop == kPropRose ? "你已经没有玫瑰花可送,请先去商城购买后再使用！"
                                          : "你已经没有钻石可送,请先去商城购买后再使用！");
        port_.OpenShop();
        return false;
    }
    return UseProp(prop, count, PropTargetText(entry->record.area, entry->record.id));
}

// A prop missing from the catalogue gets price 0, so the plan sends as asked, with use value 0. No
// own record means gold 0.
bool RoomActions::UseProp(std::int32_t prop, std::int32_t count, std::string_view targetGbk) {
    const props::PropsEntry* entry = catalogue_.Find(prop);
    const props::PropsRecord* own = props_.Own();
    const PropUsePlan plan = PlanPropUse(prop, count, props_.Count(own_, prop),
                                         entry ? entry->UnitPrice() : 0, own ? own->gold : 0);
    // The notice can appear even when the send goes ahead, as with the gold-used-up text.
    if (!plan.text.empty()) {
        port_.NoticeBox(plan.text);
    }
    if (!plan.send) {
        return false;
    }
    return port_.SendUseProp(prop, plan.count, targetGbk, entry ? entry->UseValue() : 0);
}

// The name comes from the catalogue, converted to UTF-8, or else from the prop number. The records
// change only on result 0.
void RoomActions::OnPropUseAnswer(const PropUseAnswer& answer) {
    const props::PropsEntry* entry = catalogue_.Find(answer.prop);
    const std::string name = entry ? platform::GbkToUtf8(entry->name) : std::to_string(answer.prop);
    const PropUseAnswerLine line = PropUseAnswerText(answer.result, name);
    port_.ColouredTip(line.argb, line.text);
    if (answer.result == 0) {
        props_.UseProp(own_, answer.prop, answer.value1, answer.value2);
    }
}

// Nothing is sent unless the catalogue knows prop 5; the target text is empty.
void RoomActions::ScoreReset() {
    const props::PropsEntry* entry = catalogue_.Find(kPropScoreReset);
    if (entry) {
        port_.SendUseProp(kPropScoreReset, 1, "", entry->UseValue());
    }
}

void RoomActions::Shop() {
    port_.NoticeBox("商城正在进货中。");
}

// Members only; no own record is treated as not a member.
void RoomActions::FindUserPanel() {
    const auto own = OwnEntry();
    if (own && own->record.member_level > 0) {
        port_.OpenFindUserPanel();
    } else {
        port_.NoticeBox("只有会员可以使用查找功能！");
    }
}

void RoomActions::OwnSeat() {
    const auto own = OwnEntry();
    if (own && own->record.table != kNoTable && own->record.seat != kNoSeat) {
        port_.LocateSeat(own->record.table, own->record.seat);
    } else {
        port_.NoticeBox("你没有坐在桌子上！");
    }
}

void RoomActions::SpeakerCount() {
    if (auto text = SpeakerCountText(props_.Count(own_, kPropSpeaker))) {
        port_.ShowSpeakerPanel(*text);
    } else {
        port_.ColouredTip(kSystemTipColour, kNoSpeakerText);
    }
}

// Empty text sends nothing; the GBK bytes themselves are the target.
void RoomActions::SpeakerSend(const platform::GbkText& text) {
    if (!text.Empty()) {
        UseProp(kPropSpeaker, 1, text.Bytes());
    }
}

// Three outcomes: not found, in the room but not seated, or seated, in which case the seat is
// located.
void RoomActions::FindUser(const platform::GbkText& nickname) {
    std::optional<PlayerEntry> found;
    port_.ReadModel([&](const RoomModel& m) {
        if (const PlayerEntry* e = m.FindPlayerByNickname(nickname.Bytes())) {
            found = *e;
        }
    });
    if (!found) {
        port_.FindUserTip("未找到符合条件的玩家。");
    } else if (found->record.table == kNoTable || found->record.seat == kNoSeat) {
        port_.FindUserTip("该玩家正在房间中，但未在座位上！");
    } else {
        port_.LocateSeat(found->record.table, found->record.seat);
    }
}

void RoomActions::LocatePlayer(std::int32_t id, std::int32_t area) {
    // The key is built from area then id, the reverse of the parameter order.
    const PlayerKey key = MakePlayerKey(area, id);
    const auto entry = Player(key);
    if (!entry) {
        return;
    }
    if (entry->record.table != kNoTable && entry->record.seat != kNoSeat) {
        port_.LocateSeat(entry->record.table, entry->record.seat);
        return;
    }
    // An unseated player is selected in the list and a tip says they left their seat.
    port_.SelectPlayer(key);
    port_.SystemTip(
        Format("玩家[%s]已离开座位!", platform::GbkToUtf8(entry->record.nickname).c_str()));
}

void RoomActions::OnInvitation(const Invitation& invitation) {
    const PlayerKey sender = MakePlayerKey(invitation.sender_area, invitation.sender_id);
    const auto entry = Player(sender);
    InvitationContext context;
    context.own = own_;
    // This points into the local optional, which outlives the ReceiveInvitation call.
    context.sender = entry ? &*entry : nullptr;
    context.sender_blacklisted = friends_.IsBlacklisted(sender);
    context.popup_from_sender_open = port_.InvitationOpenFrom(sender);
    const InvitationView view = ReceiveInvitation(invitation, context);
    switch (view.outcome) {
    case InvitationOutcome::kIgnore:
        return;
    case InvitationOutcome::kPopup:
        port_.ShowInvitation(sender, view.table, view.text);
        break;
    case InvitationOutcome::kSystemTip:
        port_.SystemTip(view.text);
        break;
    }
    // The ignore case returns early, so the sound plays only for a pop-up or a tip.
    if (view.play_sound) {
        port_.PlaySound(kInvitationSound);
    }
}

void RoomActions::InvitationLocate(std::uint16_t table) {
    std::optional<std::uint8_t> first;
    port_.ReadModel([&](const RoomModel& m) {
        if (const TableEntry* t = m.FindTable(table)) {
            // Seat 0 is located only when the table exists and has seats; otherwise nothing
            // happens.
            first = t->seats > 0 ? std::optional<std::uint8_t>(0) : std::nullopt;
        }
    });
    if (first) {
        port_.LocateSeat(table, *first);
    }
}

void RoomActions::InvitationJoin(std::uint16_t table) {
    JoinChoice choice;
    port_.ReadModel([&](const RoomModel& m) { choice = ChooseJoinSeat(m, table); });
    if (choice.seat) {
        PickSeat(table, *choice.seat);
    } else {
        port_.NoticeBox(choice.text);
    }
    // The invitation pop-ups close whether or not a seat was found.
    port_.CloseInvitations();
}

} // namespace room::actions
