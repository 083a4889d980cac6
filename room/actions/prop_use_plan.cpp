/*
 * Decides whether a prop use is sent, how many are asked for, and which notice goes with it. The
 * decision comes from the number held, the number wanted, the unit price and the player's gold.
 * Any shortfall is assumed to be bought with gold. The returned text views point at static
 * literals, so they stay valid after the call. The file also formats the target text for a prop
 * used on a player, and maps prop-use answer codes to a tip and its colour.
 */
#include "room/actions/prop_use_plan.h"

#include "room/core/chat_lines.h"
#include "room/core/text_format.h"

#include <algorithm>

namespace room::actions {

namespace {

// Literals have static storage, so a PropUsePlan holding one of these views never dangles.
constexpr std::string_view kTextGoldUsedUp = "您已经用光了你所有的元宝了！";
constexpr std::string_view kTextNoGoldForProp = "您已经没有足够的元宝购买该道具了！";
constexpr std::string_view kTextNoGoldForRose = "您已经没有足够的元宝购买玫瑰了！";
constexpr std::string_view kTextNoGoldForDiamond = "您已经没有足够的元宝购买钻石了！";

} // namespace

PropUsePlan PlanPropUse(std::int32_t prop, std::int32_t wanted, std::int32_t owned,
                        std::int32_t unitPrice, std::int32_t gold) {
    // Enough in hand: send exactly what was asked, with no notice.
    if (owned >= wanted) {
        return {true, wanted, {}};
    }
    // Without a known price nothing can be worked out here: the server, which knows the
    // price, decides (and answers 6 when the gold does not pay).
    if (unitPrice <= 0) {
        return {true, wanted, {}};
    }
    // A negative holding counts as zero. Working in 64 bits keeps missing × price from
    // overflowing. Example: wanted 5, owned 2, price 10 gives missing 3 and cost 30. With gold 25,
    // affordable is 2 and count is 4, sent with the gold-used-up notice.
    const std::int64_t missing = static_cast<std::int64_t>(wanted) - std::max(owned, 0);
    const std::int64_t cost = missing * unitPrice;
    if (gold >= cost) {
        return {true, wanted, {}};
    }
    // Negative gold counts as none; the price is known to be positive here, so the division is
    // defined.
    const std::int64_t affordable = std::max<std::int64_t>(gold, 0) / unitPrice;
    const auto count = static_cast<std::int32_t>(std::max(owned, 0) + affordable);
    // Roses and diamonds have their own no-gold texts; every other prop shares one.
    if (prop == kPropRose || prop == kPropDiamond) {
        if (count > 0) {
            return {true, count, kTextGoldUsedUp};
        }
        return {false, 0, prop == kPropRose ? kTextNoGoldForRose : kTextNoGoldForDiamond};
    }
    // Example: owned 0, price 10, gold 5 gives count 0, so nothing is sent.
    if (count == 0) {
        return {false, 0, kTextNoGoldForProp};
    }
    return {true, count, kTextGoldUsedUp};
}

// Area first, then id, each closed by a semicolon.
std::string PropTargetText(std::int32_t area, std::int32_t id) {
    return Format("areaid=%d;numid=%d;", area, id);
}

PropUseAnswerLine PropUseAnswerText(std::uint8_t result, std::string_view propName) {
    const std::string name(propName);
    switch (result) {
    case 0:
        return {Format("成功使用道具:%s", name.c_str()), kSystemTipColour};
    case 3:
        return {"没有足够的道具可供使用!", kSystemTipColour};
    case 6:
        return {"没有足够的元宝可供支付!", kSystemTipColour};
    case 30:
        return {"您当前的积分为正值,无法使用积分清零!", kSystemTipColour};
    // Unknown codes put the number into the text and use their own colour, not the system tip
    // colour.
    default:
        return {Format("%s道具使用出错,错误号(%d),请联系客服人员解决!", name.c_str(), result),
                0xFFEF0C00};
    }
}

} // namespace room::actions
