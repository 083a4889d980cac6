/*
 * Converts between the desk-rule form and the 64-byte desk-rule record. Byte 0 holds flag bits and
 * bytes 2 to 23 a terminated password. Little-endian limits sit at 28 (rate, 4 bytes), at 32 and
 * 40 (scores) and at 48 and 56 (wealth), 8 bytes each. FillDeskRule writes a record from a form,
 * LoadDeskRule reads one back into a form, and DeskRuleOf reads the raw values.
 */
#include "room/dialogs/desk_rule_form.h"

#include "room/controls/number_edit.h"

#include <cstring>

namespace room::dialogs {

namespace {

constexpr std::uint8_t kLocked = 0x01, kPassword = 0x02, kRate = 0x08, kMinScore = 0x10,
                       kMaxScore = 0x20, kMinWealth = 0x40, kMaxWealth = 0x80;
constexpr std::size_t kPasswordAt = 2;
constexpr std::size_t kPasswordRoom = 22; // bytes 2 to 23, terminator included

// Little-endian: value 50 written as 4 bytes at 28 gives bytes 28 to 31 as 50, 0, 0, 0.
void PutLe(DeskRuleRecord& r, std::size_t at, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        r[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint64_t GetLe(std::span<const std::uint8_t, 64> r, std::size_t at, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value |= static_cast<std::uint64_t>(r[at + i]) << (8 * i);
    }
    return value;
}

std::string Shown(bool on, std::int64_t value) {
    return on ? std::to_string(value) : std::string();
}

} // namespace

DeskRuleRecord FillDeskRule(const DeskRuleForm& form) {
    // Starting from zero is what leaves unset limits, the wealth fields and the password's
    // terminator at 0.
    DeskRuleRecord r{};
    if (!form.password.empty()) {
        r[0] |= kPassword;
        // At most 21 bytes are copied, so a 30-byte password fills bytes 2 to 22 and byte 23 stays
        // 0.
        const std::size_t n = std::min(form.password.size(), kPasswordRoom - 1);
        std::memcpy(&r[kPasswordAt], form.password.data(), n);
    }
    if (form.locked) {
        r[0] |= kLocked;
    }
    if (form.disconnect_rate) {
        r[0] |= kRate;
        PutLe(r, 28, static_cast<std::uint32_t>(controls::DecimalNumber(form.disconnect_rate_text)),
              4);
    }
    if (form.min_score) {
        r[0] |= kMinScore;
        PutLe(r, 32, static_cast<std::uint64_t>(controls::DecimalNumber(form.min_score_text)), 8);
    }
    if (form.max_score) {
        r[0] |= kMaxScore;
        PutLe(r, 40, static_cast<std::uint64_t>(controls::DecimalNumber(form.max_score_text)), 8);
    }
    return r;
}

DeskRuleForm LoadDeskRule(std::span<const std::uint8_t, 64> r) {
    DeskRuleForm form;
    const std::uint8_t flags = r[0];
    form.locked = flags & kLocked;
    form.disconnect_rate = flags & kRate;
    form.min_score = flags & kMinScore;
    form.max_score = flags & kMaxScore;
    form.min_wealth = flags & kMinWealth;
    form.max_wealth = flags & kMaxWealth;
    // Values are read even when their flag is clear. Shown then turns them into empty text, so an
    // unticked box stays blank.
    const auto rate = static_cast<std::int32_t>(GetLe(r, 28, 4));
    form.disconnect_rate_text = Shown(form.disconnect_rate, rate);
    form.min_score_text = Shown(form.min_score, static_cast<std::int64_t>(GetLe(r, 32, 8)));
    form.max_score_text = Shown(form.max_score, static_cast<std::int64_t>(GetLe(r, 40, 8)));
    form.min_wealth_text = Shown(form.min_wealth, static_cast<std::int64_t>(GetLe(r, 48, 8)));
    form.max_wealth_text = Shown(form.max_wealth, static_cast<std::int64_t>(GetLe(r, 56, 8)));
    const auto* text = reinterpret_cast<const char*>(r.data() + kPasswordAt);
    // strnlen stops at 21 bytes, so a field with no terminator still yields at most bytes 2 to 22.
    form.password.assign(text, strnlen(text, kPasswordRoom - 1));
    return form;
}

DeskRule DeskRuleOf(std::span<const std::uint8_t, 64> r) {
    DeskRule rule;
    // Unlike LoadDeskRule, every value is taken as stored, whether or not its flag is set.
    rule.flags = r[0];
    const auto* text = reinterpret_cast<const char*>(r.data() + kPasswordAt);
    rule.password.assign(text, strnlen(text, kPasswordRoom - 1));
    rule.disconnect_rate = static_cast<std::int32_t>(GetLe(r, 28, 4));
    rule.min_score = static_cast<std::int64_t>(GetLe(r, 32, 8));
    rule.max_score = static_cast<std::int64_t>(GetLe(r, 40, 8));
    rule.min_wealth = static_cast<std::int64_t>(GetLe(r, 48, 8));
    rule.max_wealth = static_cast<std::int64_t>(GetLe(r, 56, 8));
    return rule;
}

} // namespace room::dialogs
