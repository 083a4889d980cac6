/*
 * Turns a bank answer's id and result code into the text the message box shows, builds the success
 * and wallet lines, and splits a GBK text into the box's two lines. Result codes are found by a
 * linear scan of one table per answer, and a code with no entry gives an empty view, which means
 * no text. The success and wallet texts are UTF-8 and use PRId64, so 64-bit amounts print in full.
 */
#include "room/bank/bank_texts.h"

#include "platform/text/code_page.h"
#include "room/core/room_messages.h"
#include "room/core/text_format.h"

#include <cinttypes>

namespace room::bank {

namespace {

// One result code and its text. Look searches arrays of these.
struct ResultText {
    std::uint8_t result;
    std::string_view text;
};

// These texts are shared by several tables, so the same result code reads the same under different
// answers.
constexpr std::string_view kServiceUnsupported = "游戏服务不支持当前操作!";
constexpr std::string_view kBusy = "正在处理上一次操作请求!";
constexpr std::string_view kSeated = "坐在位置上无法完成此操作!";
constexpr std::string_view kDatabase = "数据库发生错误,请联系客服人员!";
constexpr std::string_view kEmptyPassword =
    "输入密码不能为空! 若未设置过密码，请先设置密码后使用银行功能.";

// Results of the move answer (11061). Codes 1 to 12 never reach this table because BankResultText
// gives them one common text. Codes not listed, such as 15, give no text.
constexpr ResultText kMoveTexts[] = {
    {13, "密码错误!"},
    {14, kEmptyPassword},
    {20, kServiceUnsupported},
    {21, kBusy},
    {22, kSeated},
    {23, "超过一天最大存取上限!"},
    {24, "未成功进入房间，不能划帐!"},
    {25, "错误的专区帐号!"},
};

// Results of the information answer (11063). Codes 4 to 19 have no entry here.
constexpr ResultText kInfoTexts[] = {
    {1, kDatabase},
    {2, "无法找到游戏表信息,请联系客服人员!"},
    {3, "服务端无数据库连接,请联系客服人员!"},
    {20, kServiceUnsupported},
    {21, kBusy},
    {22, kSeated},
    {23, "超过最大限额!"},
    {24, "没有进入房间!"},
    {25, "区号错误!"},
};

// Results of the transfer answer (11065). Codes 8 and 23 carry the same text.
constexpr ResultText kTransferTexts[] = {
    {1, kDatabase},
    {2, "转帐超上下限,请联系客服人员!"},
    {3, "您的银子无法支付当前操作!"},
    {4, "更新玩家纪录矢败!请联系客服人员!"},
    {5, "无法找到游戏表信息,请联系客服人员!"},
    {6, "服务端无数据库连接,请联系客服人员!"},
    {7, "密码错误!"},
    {8, "超过一天最大存取上限!"},
    {9, "自己未开通银行帐号!"},
    {10, "对方未开通银行帐号!"},
    {11, kEmptyPassword},
    {20, kServiceUnsupported},
    {21, kBusy},
    {22, kSeated},
    {23, "超过一天最大存取上限!"},
    {24, "没有进入房间!"},
    {25, "区号错误!"},
};

// Results of the password answer (11067). The texts are written out rather than reusing the shared
// constants, so codes 1 and 20 to 22 read differently from the other tables.
constexpr ResultText kPasswordTexts[] = {
    {1, "数据库发生错误,请联系客服人员!"},
    {2, "数据库表没有找到,请联系客服人员!"},
    {3, "数据库连接矢败!"},
    {4, "旧密码错误!"},
    {5, "没有找到该玩家!"},
    {6, "新密码不能为空!"},
    {20, "游戏服务不支持划账"},
    {21, "服务中，即上次请求还在继续中"},
    {22, "只有站着才可以"},
    {23, "没有进入房间"},
    {24, "没有进入房间"},
    {25, "区号错误"},
};

// Returns the first entry whose code matches, or an empty view when none matches.
template <std::size_t N> std::string_view Look(const ResultText (&table)[N], std::uint8_t result) {
    for (const ResultText& entry : table) {
        if (entry.result == result) {
            return entry.text;
        }
    }
    return {};
}

} // namespace

// An answer id outside the four bank answers gives an empty text, the same as an unlisted code.
std::string_view BankResultText(std::uint16_t answerId, std::uint8_t result) {
    switch (answerId) {
    case kBankMoveAnswer:
        // Any code from 1 to 12 on a move answer gives the same text. For example, results 1 and
        // 12 both give it, and 13 falls through to the table.
        if (result >= 1 && result <= 12) {
            return "划帐出错,请联系客服人员处理!";
        }
        return Look(kMoveTexts, result);
    case kBankInfoAnswer:
        return Look(kInfoTexts, result);
    case kBankTransferAnswer:
        return Look(kTransferTexts, result);
    case kBankPasswordAnswer:
        return Look(kPasswordTexts, result);
    default:
        return {};
    }
}

// `amount` is ignored for the password page. The typed account is GBK and is converted to UTF-8
// before it is put into the UTF-8 format.
std::string BankSuccessText(BankPage page, std::int64_t amount,
                            const platform::GbkText& account_text) {
    switch (page) {
    case BankPage::kDeposit:
        return Format("您已从钱包成功存入%" PRId64 "两银子", amount);
    case BankPage::kFetch:
        return Format("您已从银行成功取出%" PRId64 "两银子", amount);
    case BankPage::kTransfer:
        return Format("您已成功将%" PRId64 "两银子转入%s帐号", amount,
                      account_text.ToUtf8().c_str());
    case BankPage::kPassword:
        return "您已成功修改银行密码";
    }
    // Reached only when `page` holds a value outside the four pages.
    return {};
}

std::string WalletLine(std::int64_t wallet) {
    return Format("您钱包中有%" PRId64 "两银子", wallet);
}

// Example: 29 one-byte characters followed by a two-byte character. The loop stops at 31, so the
// first line keeps 31 bytes and the character stays whole. A text of exactly 30 bytes is returned
// whole, with an empty second line.
std::pair<platform::GbkText, platform::GbkText> SplitMessageLines(const platform::GbkText& text) {
    constexpr std::size_t kFirstLineBytes = 30;
    const std::string_view gbk = text.Bytes();
    if (gbk.size() <= kFirstLineBytes) {
        return {text, {}};
    }
    std::size_t at = 0;
    // The loop steps by whole characters, so `at` always lands on a character boundary. It can end
    // one byte past 30.
    while (at < kFirstLineBytes && at < gbk.size()) {
        at += platform::GbkCharLength(gbk, at);
    }
    // This clamp stops a last lead byte that reports two bytes, with nothing after it, from
    // pushing `at` past the end before substr.
    at = std::min(at, gbk.size());
    return {platform::GbkText::FromBytes(gbk.substr(0, at)),
            platform::GbkText::FromBytes(gbk.substr(at))};
}

} // namespace room::bank
