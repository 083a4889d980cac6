/*
 * Tells whether a tool button's target starts with '$', one or more word characters and ':', using
 * PCRE2 with 8-bit code units.
 */
#include "lobby/core/tool_target.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

namespace lobby {

namespace {

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

bool Matches(const char* pattern, const std::string& text) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    // A pattern that fails to compile makes Matches false. The unique_ptrs free the code and match
    // data on every return.
    std::unique_ptr<pcre2_code, CodeDeleter> code(pcre2_compile(
        reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, 0, &error, &offset, nullptr));
    if (!code) {
        return false;
    }
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
        pcre2_match_data_create_from_pattern(code.get(), nullptr));
    // Any non-negative result counts as a match: "$open:x" matches, while "open:x" and "$:x" do
    // not.
    return pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0,
                       data.get(), nullptr) >= 0;
}

} // namespace

bool IsWebCommandTarget(const std::string& target) {
    return Matches("^\\$[\\w]+:", target);
}

} // namespace lobby
