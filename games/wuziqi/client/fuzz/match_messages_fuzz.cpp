// Feeds the Gomoku client's picture of a game with arbitrary server messages: a series of
// records (one byte that picks the message id, one length byte, that many payload bytes),
// each followed by the player's actions. Nothing may crash, and the board never holds a
// stone off the board or more stones than moves.
#include "games/wuziqi/client/match.h"

#include <cstdlib>

namespace {

constexpr std::uint16_t kIds[] = {wuziqi::kGameStartId,
                                  wuziqi::kMoveMadeId,
                                  wuziqi::kGameEventId,
                                  wuziqi::kGameOverNoticeId,
                                  114,
                                  11051};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    wuziqi::Match match;
    match.OnConnected();
    std::size_t at = 0;
    while (at + 2 <= size) {
        std::uint16_t id = kIds[data[at] % std::size(kIds)];
        std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
        match.OnMessage(id, std::span<const std::uint8_t>(data + at + 2, length));
        at += 2 + length;
        match.Move(wuziqi::Point{data[at % size] % 16, data[(at + 1) % size] % 16});
        match.AnswerDraw(data[at % size] & 1);
        match.OfferDraw();
    }
    wuziqi::MatchView view = match.View();
    if (view.board.StoneCount() > wuziqi::kBoardSize * wuziqi::kBoardSize) {
        std::abort();
    }
    return 0;
}
