#pragma once

// One seat action at a time: the decision for a picked seat carried out, the table
// password entered for a locked table, the seat shown as the own player's at once when
// sitting down, and that seat given back when sending fails or the server refuses.

#include "room/actions/seat_decision.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace room::actions {

// What the flow needs of the room around it.
class SeatPort {
  public:
    virtual bool SendSeatAction(std::uint8_t action, std::uint16_t table, std::uint8_t seat,
                                std::string_view password) = 0;
    // Shows the seat as the own player's (`own`) or as free.
    virtual void ShowSeat(std::uint16_t table, std::uint8_t seat, bool own) = 0;
    // Whether the seat shows the own player now, and whether the server has put the own
    // player there (then a refusal of a later action must not clear it).
    virtual bool SeatShowsOwn(std::uint16_t table, std::uint8_t seat) = 0;
    virtual bool OwnHoldsSeat(std::uint16_t table, std::uint8_t seat) = 0;
    virtual void SystemTip(std::string_view utf8) = 0;
    virtual void NoticeBox(std::string_view utf8) = 0;
    virtual void OpenPasswordBox(std::uint16_t table, std::uint8_t seat) = 0;

  protected:
    ~SeatPort() = default;
};

struct PendingSeatAction {
    std::uint8_t action = 0;
    std::uint16_t table = kNoTable;
    std::uint8_t seat = kNoSeat;
    bool operator==(const PendingSeatAction&) const = default;
};

class SeatActionFlow {
  public:
    // A table password keeps at most this many bytes.
    static constexpr std::size_t kPasswordRoom = 64;

    explicit SeatActionFlow(SeatPort& port) : port_(port) {}

    // Carries out the decision for a picked seat; true when a seat action was sent.
    bool Pick(const SeatSituation& situation);
    // The start command: action 3 on the own seat (the caller checked the own state).
    bool Start(std::uint16_t table, std::uint8_t seat);
    // The password box was confirmed (command 1043): the password waits for the seat
    // action that follows, which the caller makes with Pick.
    void EnterPassword(std::uint16_t table, std::uint8_t seat, std::string_view password);
    bool PasswordPending() const { return password_.has_value(); }

    // Answer 11017: a refusal gives back the seat shown at once. The pending action ends.
    void OnAnswer(std::uint8_t result);
    // The game started: the pending action is over.
    void OnGameStart() { pending_.reset(); }

    const std::optional<PendingSeatAction>& pending() const { return pending_; }

  private:
    void GiveBackSeat(const PendingSeatAction& action);

    SeatPort& port_;
    std::optional<PendingSeatAction> pending_;
    std::optional<std::string> password_;
};

} // namespace room::actions
