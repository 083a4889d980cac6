// A game client reads its launch block from a shared block anyone of the user could have
// written: arbitrary bytes must give either nothing or texts bounded by their fields.
#include "game_launch/launch_block.h"
#include "game_launch/launch_command.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto block = game_launch::ReadLaunchBlock(std::span<const std::uint8_t>(data, size));
    if (block &&
        (block->address.size() > 32 || block->port.size() > 32 || block->ticket.size() > 64 ||
         block->game_name.size() > 128 || block->room_name.size() > 128)) {
        std::abort();
    }
    game_launch::TicketFromField(std::span<const std::uint8_t>(data, size));
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (game_launch::IsPlainKeyword(text) && text.find('/') != std::string_view::npos) {
        std::abort();
    }
    return 0;
}
