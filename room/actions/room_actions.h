#pragma once

// The room's player actions as the room window's commands reach them: seats, the start
// command, the player card's items, the tool bar's shop, own-seat, find and score-reset
// buttons, the speaker, invitations and their pop-ups, gifts and props, auto-queueing.
// Everything the player sees and everything sent goes through the port, so the same code
// runs in the room window and in headless tests.

#include "panel/local_friend_store.h"
#include "platform/text/gbk_text.h"
#include "room/actions/friend_actions.h"
#include "room/actions/player_card.h"
#include "room/actions/prop_use_plan.h"
#include "room/actions/seat_action_flow.h"
#include "room/props/props_catalogue.h"
#include "room/props/props_records.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace room::actions {

// Command codes of the room window's elements.
enum RoomCommand : int {
    kCommandPanel = 16,
    kCommandPropsPanel = 18,
    kCommandMenuItem = 560,
    kCommandPlayerList = 576,
    kCommandScoreReset = 1027,
    kCommandShop = 1028,
    kCommandFindUserPanel = 1031,
    kCommandOwnSeat = 1032,
    kCommandSpeakerCount = 1037,
    kCommandSpeakerSend = 1038,
    kCommandFindUser = 1041,
    kCommandTablePassword = 1043,
    kCommandSeat = 1046,
    kCommandStart = 1050,
    kCommandLocatePlayer = 22306,
};

class RoomActionsPort : public SeatPort {
  public:
    virtual void ReadModel(const std::function<void(const RoomModel&)>& read) = 0;
    virtual bool Connected() = 0;

    virtual bool SendKick(PlayerKey player) = 0;
    virtual bool SendInvite(PlayerKey player, std::int32_t kind) = 0;
    virtual bool SendUseProp(std::int32_t prop, std::int32_t count, std::string_view targetGbk,
                             std::int32_t useValue) = 0;
    virtual bool SendWealthRequest() = 0;
    virtual bool SendAutoQueue() = 0;

    virtual void ColouredTip(std::uint32_t argb, std::string_view utf8) = 0;
    // The shop's web address, when one is configured, opened in the browser.
    virtual void OpenShop() = 0;
    virtual void RefreshPlayer(PlayerKey player, std::int8_t mark) = 0;
    virtual void LocateSeat(std::uint16_t table, std::uint8_t seat) = 0;
    virtual void SelectPlayer(PlayerKey player) = 0;
    virtual void ShowPlayerInformation(PlayerKey player) = 0;
    virtual void OpenFindUserPanel() = 0;
    virtual void FindUserTip(std::string_view utf8) = 0;
    virtual void ShowSpeakerPanel(std::string_view utf8) = 0;
    virtual bool InvitationOpenFrom(PlayerKey sender) = 0;
    virtual void ShowInvitation(PlayerKey sender, std::uint16_t table, std::string_view utf8) = 0;
    virtual void CloseInvitations() = 0;
    virtual void PlaySound(const char* name) = 0;

  protected:
    ~RoomActionsPort() = default;
};

inline constexpr const char* kInvitationSound = "Zarnet.CallFriend";

class RoomActions {
  public:
    RoomActions(RoomActionsPort& port, panel::LocalFriendStore* friends,
                props::PropsRecords& props);

    void SetCatalogue(props::PropsCatalogue catalogue) { catalogue_ = std::move(catalogue); }
    void SetOwn(PlayerKey own);
    // The lobby hands its store over after the room is made.
    void SetFriendStore(panel::LocalFriendStore* store) { friends_ = FriendActions(store, own_); }
    SeatActionFlow& seats() { return seats_; }
    FriendActions& friends() { return friends_; }

    // Seats (1046, the table area; 1043 the password box; 1050 start).
    bool PickSeat(std::uint16_t table, std::uint8_t seat);
    bool EnterTablePassword(std::uint16_t table, std::uint8_t seat, std::string_view password);
    bool Start();
    void OnSeatAnswer(std::uint8_t result) { seats_.OnAnswer(result); }
    void OnGameStart() { seats_.OnGameStart(); }

    // The player card (560 with items 9 to 19) on `player`.
    std::vector<CardLine> CardFor(PlayerKey player);
    void CardItem(std::int32_t item, PlayerKey player);

    // Tool bar and panels.
    void ScoreReset();                                     // 1027
    void Shop();                                           // 1028
    void FindUserPanel();                                  // 1031
    void OwnSeat();                                        // 1032
    void SpeakerCount();                                   // 1037
    void SpeakerSend(const platform::GbkText& text);       // 1038
    void FindUser(const platform::GbkText& nickname);      // 1041
    void LocatePlayer(std::int32_t id, std::int32_t area); // 22306
    void RefreshProps() { port_.SendWealthRequest(); }     // 18 with 100
    void AutoQueue() { port_.SendAutoQueue(); }            // 16 from the queue hint

    // Invitations: received (11042), and the pop-up's buttons (16 with 2 or 3).
    void OnInvitation(const Invitation& invitation);
    void InvitationLocate(std::uint16_t table);
    void InvitationJoin(std::uint16_t table);

    // Props: a gift of roses (50) or diamonds (51), any prop used, and the answer 11053.
    bool UseProp(std::int32_t prop, std::int32_t count, std::string_view targetGbk);
    bool Give(std::int32_t prop, PlayerKey player, std::int32_t count = 1);
    void OnPropUseAnswer(const PropUseAnswer& answer);

  private:
    std::optional<PlayerEntry> Player(PlayerKey key);
    std::optional<PlayerEntry> OwnEntry();

    RoomActionsPort& port_;
    SeatActionFlow seats_;
    FriendActions friends_;
    props::PropsRecords& props_;
    props::PropsCatalogue catalogue_;
    PlayerKey own_ = 0;
};

} // namespace room::actions
