/*
 * Passes events about player actions, props and the bank between the room session and the window.
 * Apply first offers each event to the session's actions and refreshes the item bar after changes
 * to wealth, props, prop counts or a prop use. Otherwise it handles a room entry, a team hint or a
 * bank answer itself. A room entry sets the own player key, loads the props catalogue and the bank
 * limits, then tells the pop-ups. UseFromItemBar turns a prop chosen on the bar into the matching
 * session action.
 */
#include "room/module/frame_actions.h"

#include "room/module/frame_actions_port.h"
#include "room/module/room_popups.h"
#include "room/props/item_bar_element.h"
#include "room/props/props_file.h"

namespace room::module {

bool FrameActions::Apply(const RoomEvent& event, RoomPopups* popups,
                         props::ItemBarElement* itemBar) {
    // An event the session's actions take answers true even when no refresh follows; only these
    // four kinds can change what the bar shows.
    if (session_.ApplyToActions(event)) {
        if (std::holds_alternative<WealthEvent>(event) ||
            std::holds_alternative<PlayerPropsEvent>(event) ||
            std::holds_alternative<PlayerPropCountsEvent>(event) ||
            std::holds_alternative<PropUseEvent>(event)) {
            RefreshItemBar(itemBar);
        }
        return true;
    }
    if (std::holds_alternative<RoomEnteredEvent>(event)) {
        OnRoomEntered(popups);
    } else if (const auto* hint = std::get_if<TeamHintEvent>(&event)) {
        if (popups) {
            popups->OnTeamHint(hint->hint);
        }
    } else if (const auto* answer = std::get_if<BankAnswerEvent>(&event)) {
        OnBankAnswer(*answer, popups);
    } else {
        // Any other event is left to the caller's other handlers.
        return false;
    }
    return true;
}

void FrameActions::OnRoomEntered(RoomPopups* popups) {
    const RoomLink& link = session_.link();
    actions::RoomActions& actions = session_.actions();
    actions.SetOwn(MakePlayerKey(link.ownArea(), link.ownId()));
    // The props file is found through the window's engine (its packs), so the window reads
    // it and hands the session what it holds.
    const auto propsFile = props::ReadPropsFile();
    // Without a props file only a log line is written and the catalogue stays as it was. A file
    // that fails to parse is dropped without a line. The bank limits are loaded from whatever
    // propsFile holds, including nothing.
    if (propsFile) {
        if (auto catalogue = props::ParsePropsCatalogue(*propsFile)) {
            actions.SetCatalogue(std::move(*catalogue));
        }
    } else {
        session_.log().Line("Can't init item library!");
    }
    session_.bank().LoadLimits(props::BankLimitsOf(propsFile));
    if (popups) {
        popups->OnRoomEntered();
    }
}

void FrameActions::OnBankAnswer(const BankAnswerEvent& answer, RoomPopups* popups) {
    bank::BankSession& bank = session_.bank();
    // The logged wallet and bank come from the session's balances after this call, not from the
    // answer's own fields.
    const bank::BankView view = bank.OnAnswer(answer.message_id, answer.result, answer.wallet,
                                              answer.bank, answer.no_password);
    if (popups) {
        popups->ApplyBankView(view);
    }
    RoomLog& log = session_.log();
    if (log.Enabled()) {
        log.Line("BANK-ANSWER: id=" + std::to_string(answer.message_id) +
                 " result=" + std::to_string(answer.result) +
                 " wallet=" + std::to_string(bank.balances().wallet) +
                 " bank=" + std::to_string(bank.balances().bank) +
                 (view.message ? " message=" + *view.message : std::string()));
    }
}

void FrameActions::RefreshItemBar(props::ItemBarElement* bar) {
    if (!bar) {
        return;
    }
    const props::PropsRecords& records = session_.props();
    const props::PropsRecord* own = records.Own();
    bar->Refresh(own);
    RoomLog& log = session_.log();
    if (!log.Enabled()) {
        return;
    }
    // What the bar shows and where its cases are (window coordinates), for support and tools.
    std::string line = "ITEM-BAR: gold=" + std::to_string(own ? own->gold : 0) +
                       " charm=" + std::to_string(own ? own->charm : 0);
    // Empty cases (prop 0) are skipped. For example, prop 7 in a case at x 100 with width 40 logs
    // prop7=120,… and then the own player's count of prop 7.
    for (std::size_t i = 0; i < props::kItemCases; ++i) {
        const std::int32_t prop = bar->PropIn(i);
        if (prop == 0) {
            continue;
        }
        const engine::Element* item = bar->Case(i);
        line += " prop" + std::to_string(prop) + "=" +
                std::to_string(item->AbsoluteX() + item->Width() / 2) + "," +
                std::to_string(item->AbsoluteY() + item->Height() / 2) + " count" +
                std::to_string(prop) + "=" + std::to_string(records.Count(records.own(), prop));
    }
    log.Line(line);
}

void FrameActions::UseFromItemBar(std::int32_t prop, PlayerKey chosen) {
    actions::RoomActions& actions = session_.actions();
    switch (prop) {
    case actions::kPropScoreReset:
        actions.ScoreReset();
        return;
    case actions::kPropSpeaker:
        actions.SpeakerCount();
        return;
    case actions::kPropRose:
    case actions::kPropDiamond:
        // A gift needs a chosen player other than oneself. With none (0) or the own key, only a
        // notice box is shown and nothing is sent.
        if (chosen == 0 || chosen == session_.props().own()) {
            window_.NoticeBox("请先在玩家列表中选中要赠送的玩家！");
            return;
        }
        actions.Give(prop, chosen);
        return;
    default:
        // Every other prop is used once, with an empty text.
        actions.UseProp(prop, 1, "");
        return;
    }
}

} // namespace room::module
