#pragma once

// What the item bar of the control bar shows of the own player's props: a line with gold
// and charm and five item cases, each with a prop's icon and count. The bar's previous and
// next buttons page through props past the fifth, five at a time.

#include "room/props/props_records.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace room::props {

struct ItemCase {
    std::int32_t prop = 0; // 0: an empty case
    std::string count;     // "%d"
    std::string icon_name; // texture "Items.Icons_%d"
    std::string icon_file; // "Res\\Items\\%d.png", where the texture is added from
    bool operator==(const ItemCase&) const = default;
};

inline constexpr std::size_t kItemCases = 5;
inline constexpr std::uint32_t kItemCountColour = 0xFFEFA900;
inline constexpr int kItemCaseX[kItemCases] = {47, 82, 117, 152, 187};
inline constexpr int kItemCaseY = 9;

struct ItemBarView {
    std::string info; // UTF-8
    std::array<ItemCase, kItemCases> cases;
};

class ItemBar {
  public:
    ItemBarView Show(const PropsRecord* own) const;
    // Paging; each answers whether the page changed.
    bool Next(const PropsRecord* own);
    bool Previous();
    std::size_t page() const { return page_; }

  private:
    std::size_t page_ = 0;
};

std::string PropIconName(std::int32_t prop);
std::string PropIconFile(std::int32_t prop);

} // namespace room::props
