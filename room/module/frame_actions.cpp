#include "room/module/frame_actions.h"

#include "room/bank/link_bank_sender.h"
#include "room/module/frame_actions_port.h"
#include "room/module/room_popups.h"
#include "room/props/item_bar_element.h"
#include "room/props/props_file.h"

namespace room::module {

FrameActions::FrameActions(RoomFrame& frame, session::RoomSession& session,
                           panel::LocalFriendStore* friends)
    : session_(session),
      port_(std::make_unique<FrameActionsPort>(frame, session.link(), session.events())),
      actions_(std::make_unique<actions::RoomActions>(*port_, friends, props_)),
      bankSender_(std::make_unique<bank::LinkBankSender>(session.link())),
      bankSession_(std::make_unique<bank::BankSession>(*bankSender_)) {}

FrameActions::~FrameActions() {
    actions_.reset();
    port_.reset();
    bankSession_.reset();
    bankSender_.reset();
}

bool FrameActions::Apply(const RoomEvent& event, RoomPopups* popups,
                         props::ItemBarElement* itemBar) {
    if (std::holds_alternative<RoomEnteredEvent>(event)) {
        OnRoomEntered(popups);
    } else if (const auto* hint = std::get_if<TeamHintEvent>(&event)) {
        if (popups) {
            popups->OnTeamHint(hint->hint);
        }
    } else if (const auto* seat = std::get_if<SeatAnswerEvent>(&event)) {
        actions_->OnSeatAnswer(seat->result);
    } else if (std::holds_alternative<GameStartEvent>(event)) {
        actions_->OnGameStart();
    } else if (const auto* wealth = std::get_if<WealthEvent>(&event)) {
        props_.ApplyWealth(wealth->record);
    } else if (const auto* props = std::get_if<PlayerPropsEvent>(&event)) {
        props_.ApplyPlayerProps(props->props);
    } else if (const auto* counts = std::get_if<PlayerPropCountsEvent>(&event)) {
        props_.ApplyPlayerPropCounts(counts->counts);
    } else if (const auto* use = std::get_if<PropUseEvent>(&event)) {
        actions_->OnPropUseAnswer(use->answer);
    } else if (const auto* invitation = std::get_if<InvitationEvent>(&event)) {
        actions_->OnInvitation(invitation->invitation);
    } else if (const auto* answer = std::get_if<BankAnswerEvent>(&event)) {
        OnBankAnswer(*answer, popups);
    } else {
        return false;
    }
    if (std::holds_alternative<WealthEvent>(event) ||
        std::holds_alternative<PlayerPropsEvent>(event) ||
        std::holds_alternative<PlayerPropCountsEvent>(event) ||
        std::holds_alternative<PropUseEvent>(event)) {
        RefreshItemBar(itemBar);
    }
    return true;
}

void FrameActions::OnRoomEntered(RoomPopups* popups) {
    const RoomLink& link = session_.link();
    actions_->SetOwn(MakePlayerKey(link.ownArea(), link.ownId()));
    const auto propsFile = props::ReadPropsFile();
    if (propsFile) {
        if (auto catalogue = props::ParsePropsCatalogue(*propsFile)) {
            actions_->SetCatalogue(std::move(*catalogue));
        }
    } else {
        session_.log().Line("Can't init item library!");
    }
    bankSession_->LoadLimits(props::BankLimitsOf(propsFile));
    if (popups) {
        popups->OnRoomEntered();
    }
}

void FrameActions::OnBankAnswer(const BankAnswerEvent& answer, RoomPopups* popups) {
    const bank::BankView view = bankSession_->OnAnswer(
        answer.messageId, answer.result, answer.wallet, answer.bank, answer.noPassword);
    if (popups) {
        popups->ApplyBankView(view);
    }
    RoomLog& log = session_.log();
    if (log.Enabled()) {
        log.Line("BANK-ANSWER: id=" + std::to_string(answer.messageId) +
                 " result=" + std::to_string(answer.result) +
                 " wallet=" + std::to_string(bankSession_->balances().wallet) +
                 " bank=" + std::to_string(bankSession_->balances().bank) +
                 (view.message ? " message=" + *view.message : std::string()));
    }
}

void FrameActions::RefreshItemBar(props::ItemBarElement* bar) {
    if (!bar) {
        return;
    }
    const props::PropsRecord* own = props_.Own();
    bar->Refresh(own);
    RoomLog& log = session_.log();
    if (!log.Enabled()) {
        return;
    }
    // What the bar shows and where its cases are (window coordinates), for support and tools.
    std::string line = "ITEM-BAR: gold=" + std::to_string(own ? own->gold : 0) +
                       " charm=" + std::to_string(own ? own->charm : 0);
    for (std::size_t i = 0; i < props::kItemCases; ++i) {
        const std::int32_t prop = bar->PropIn(i);
        if (prop == 0) {
            continue;
        }
        const engine::Element* item = bar->Case(i);
        line += " prop" + std::to_string(prop) + "=" +
                std::to_string(item->AbsoluteX() + item->Width() / 2) + "," +
                std::to_string(item->AbsoluteY() + item->Height() / 2) + " count" +
                std::to_string(prop) + "=" + std::to_string(props_.Count(props_.own(), prop));
    }
    log.Line(line);
}

void FrameActions::UseFromItemBar(std::int32_t prop, PlayerKey chosen) {
    switch (prop) {
    case actions::kPropScoreReset:
        actions_->ScoreReset();
        return;
    case actions::kPropSpeaker:
        actions_->SpeakerCount();
        return;
    case actions::kPropRose:
    case actions::kPropDiamond:
        if (chosen == 0 || chosen == props_.own()) {
            port_->NoticeBox("请先在玩家列表中选中要赠送的玩家！");
            return;
        }
        actions_->Give(prop, chosen);
        return;
    default:
        actions_->UseProp(prop, 1, "");
        return;
    }
}

} // namespace room::module
