/*
 * Tests the form checks against a table of cases, the result-text tables, the split of message
 * lines, and a BankSession driven through a recording sender. Expected payloads are built with the
 * Wire helper, so each test fixes the field order and width: u8, i32 or text. A case with an
 * expected text is refused locally. Any other case must produce a request whose id and bytes match
 * exactly.
 */
#include "room/bank/bank_session.h"

#include "platform/text/code_page.h"
#include "room/core/tests/wire_bytes.h"
#include "room/props/props_file.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

using namespace room;
using namespace room::bank;
using room_test::Bytes;
using room_test::Wire;

// Wraps raw bytes without converting them, so tests can pass exact GBK byte sequences.
platform::GbkText Gbk(std::string bytes) {
    return platform::GbkText::FromBytes(std::move(bytes));
}

// Builds the outgoing message, writes its id through `id` and returns the payload bytes.
Bytes PayloadOf(const BankRequest& request, std::uint16_t* id) {
    codec::Outgoing out = BuildBankRequest(request);
    *id = out.id;
    auto p = out.payload.Payload();
    return Bytes(p.begin(), p.end());
}

// Each form with the balances and limits -> the text shown, or the message sent (id and
// payload spelled out from the request tables).
TEST(BankChecks, CaseTable) {
    const Balances balances{5000, 5000};
    // At 10 to the 13th, these balances are far above INT32_MAX, so any refusal in the cases that
    // use them comes from the 32-bit bound, not from the balance.
    const Balances rich{10'000'000'000'000, 10'000'000'000'000};
    // The first three values are the remit floor (1000), the per-transfer minimum (100) and the
    // maximum (4000), as the expected texts show. `wide` has no floor and a maximum of INT32_MAX.
    const props::BankLimits limits{1000, 100, 4000, 0, 0, 0};
    const props::BankLimits wide{0, 1, INT32_MAX, 0, 0, 0};
    using Form = std::variant<DepositForm, FetchForm, TransferForm, PasswordForm>;
    struct Case {
        const char* name;
        Form form;
        Balances balances;
        props::BankLimits limits;
        // A non-empty text means a local refusal, and then `id` and `payload` are not checked.
        std::string text; // expected message, or empty
        std::uint16_t id; // expected message id when sent
        Bytes payload;
    };
    // Worked cases follow. 2147483647 deposits as i32 INT32_MAX, and one more is refused. A fetch
    // of 4294979641, which is 2^32+12345, is refused and does not wrap to 12345. A transfer of
    // 4500 from 5000 leaves 500, below the floor of 1000, so the floor text appears even though
    // 4500 is also above the maximum. 4000 passes at the maximum. With zero limits, the maximum of
    // 0 refuses 10. A deposit sends operation 2 with an empty password, and a fetch sends
    // operation 1.
    const Case cases[] = {
        {"deposit nothing", DepositForm{""}, balances, limits, "请输入存入的金额!", 0, {}},
        {"deposit negative", DepositForm{"-5"}, balances, limits, "请输入存入的金额!", 0, {}},
        {"deposit over the wallet",
         DepositForm{"5001"},
         balances,
         limits,
         "请检查存入的金额是否有误!",
         0,
         {}},
        {"deposit 2147483648",
         DepositForm{"2147483648"},
         rich,
         limits,
         "请检查存入的金额是否有误!",
         0,
         {}},
        {"deposit the wallet", DepositForm{"5000"}, balances, limits, "", 11060,
         Wire().u8(2).i32(5000).text("").bytes()},
        {"deposit 2147483647", DepositForm{"2147483647"}, rich, limits, "", 11060,
         Wire().u8(2).i32(INT32_MAX).text("").bytes()},
        {"fetch zero", FetchForm{"0", "pw"}, balances, limits, "请输入正确的金额!", 0, {}},
        {"fetch over the bank",
         FetchForm{"5001", "pw"},
         balances,
         limits,
         "请检查取出的金额是否有误!",
         0,
         {}},
        {"fetch 4294967296+12345",
         FetchForm{"4294979641", "pw"},
         rich,
         limits,
         "请检查取出的金额是否有误!",
         0,
         {}},
        {"fetch", FetchForm{"12", "pw"}, balances, limits, "", 11060,
         Wire().u8(1).i32(12).text("pw").bytes()},
        {"transfer without account",
         TransferForm{"", "7", "10", ""},
         balances,
         limits,
         "请输入转帐的帐号!",
         0,
         {}},
        {"transfer accounts differ",
         TransferForm{"7", "8", "10", ""},
         balances,
         limits,
         "请检查两次帐号输入是否一致!",
         0,
         {}},
        {"transfer account 0",
         TransferForm{"0", "0", "10", ""},
         balances,
         limits,
         "请输入正确的转帐帐号!",
         0,
         {}},
        {"transfer account 4294967296+12345",
         TransferForm{"4294979641", "4294979641", "500", "pw"},
         balances,
         limits,
         "请输入正确的转帐帐号!",
         0,
         {}},
        {"transfer account 2147483648",
         TransferForm{"2147483648", "2147483648", "500", "pw"},
         balances,
         limits,
         "请输入正确的转帐帐号!",
         0,
         {}},
        {"transfer amount 0",
         TransferForm{"7", "7", "0", ""},
         balances,
         limits,
         "请输入正确的转帐金额!",
         0,
         {}},
        {"transfer leaves less than remit_left",
         TransferForm{"7", "7", "4500", ""},
         balances,
         limits,
         "转帐后帐户金额少于:1000无法完成转帐!",
         0,
         {}},
        {"transfer below the minimum",
         TransferForm{"7", "7", "99", ""},
         balances,
         limits,
         "每次转帐最少金额为:100 请确认后重新操作!",
         0,
         {}},
        {"transfer above the maximum",
         TransferForm{"7", "7", "4001", ""},
         {9000, 9000},
         limits,
         "每次转帐最高金额为:4000 请确认后重新操作!",
         0,
         {}},
        {"transfer of the maximum passes",
         TransferForm{"7", "7", "4000", "pw"},
         {9000, 9000},
         limits,
         "",
         11064,
         Wire().i32(7).i32(4000).i32(0).text("pw").bytes()},
        {"transfer over the bank",
         TransferForm{"7", "7", "600", ""},
         {500, 500},
         {-1000, 0, 4000},
         "请检查转帐金额是否有误!",
         0,
         {}},
        {"transfer amount 2147483648",
         TransferForm{"7", "7", "2147483648", ""},
         rich,
         wide,
         "每次转帐最高金额为:2147483647 请确认后重新操作!",
         0,
         {}},
        {"transfer with missing limits",
         TransferForm{"7", "7", "10", ""},
         balances,
         props::BankLimits{},
         "每次转帐最高金额为:0 请确认后重新操作!",
         0,
         {}},
        {"password confirmation differs",
         PasswordForm{"", "a", "b"},
         balances,
         limits,
         "请检查两次新密码输入是否一致!",
         0,
         {}},
        {"password empty", PasswordForm{"x", "", ""}, balances, limits, "重设密码不能为空!", 0, {}},
        {"password unchanged",
         PasswordForm{"abc", "abc", "abc"},
         balances,
         limits,
         "新旧密码不能相同,请重输新密码!",
         0,
         {}},
        {"first password", PasswordForm{"", "abc", "abc"}, balances, limits, "", 11066,
         Wire().text("").text("abc").bytes()},
        {"change password", PasswordForm{"old", "new", "new"}, balances, limits, "", 11066,
         Wire().text("old").text("new").bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This buffer is declared per case and passed only to CheckTransfer, which uses it for its
        // formatted message.
        std::string formatted;
        // std::visit sends each form variant to its check. Only the transfer check takes the
        // limits.
        BankCheck check = std::visit(
            [&](const auto& form) -> BankCheck {
                using T = std::decay_t<decltype(form)>;
                if constexpr (std::is_same_v<T, DepositForm>) {
                    return CheckDeposit(form, c.balances);
                } else if constexpr (std::is_same_v<T, FetchForm>) {
                    return CheckFetch(form, c.balances);
                } else if constexpr (std::is_same_v<T, TransferForm>) {
                    return CheckTransfer(form, c.balances, c.limits, &formatted);
                } else {
                    return CheckPassword(form);
                }
            },
            c.form);
        // A refused case must carry no request and exactly the expected text.
        if (!c.text.empty()) {
            EXPECT_FALSE(check.request);
            EXPECT_EQ(check.text, c.text);
            continue;
        }
        // ASSERT stops here so the dereference below never runs on an empty request.
        ASSERT_TRUE(check.request);
        std::uint16_t id = 0;
        EXPECT_EQ(PayloadOf(*check.request, &id), c.payload);
        EXPECT_EQ(id, c.id);
    }
}

TEST(BankTexts, ResultTablesOfEachAnswer) {
    struct Case {
        std::uint16_t id;
        std::uint8_t result;
        std::string_view text;
    };
    // The cases are chosen at the edges. 11061 with 1 and 12 tests both ends of the common-text
    // range, and 13 tests the first table entry. 15 (11061), 4 (11063) and 7 (11067) have no entry
    // and must give empty text.
    const Case cases[] = {
        {11061, 1, "划帐出错,请联系客服人员处理!"},
        {11061, 12, "划帐出错,请联系客服人员处理!"},
        {11061, 13, "密码错误!"},
        {11061, 25, "错误的专区帐号!"},
        {11061, 15, ""},
        {11063, 23, "超过最大限额!"},
        {11063, 4, ""},
        {11065, 8, "超过一天最大存取上限!"},
        {11065, 23, "超过一天最大存取上限!"},
        {11065, 10, "对方未开通银行帐号!"},
        {11067, 4, "旧密码错误!"},
        {11067, 23, "没有进入房间"},
        {11067, 24, "没有进入房间"},
        {11067, 7, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + "/" + std::to_string(c.result));
        EXPECT_EQ(BankResultText(c.id, c.result), c.text);
    }
    // 12345678901 is beyond 32 bits and must print whole.
    EXPECT_EQ(WalletLine(12345678901), "您钱包中有12345678901两银子");
    // The account bytes "77" are ASCII, so they read the same in GBK and in UTF-8.
    EXPECT_EQ(BankSuccessText(BankPage::kTransfer, 30, platform::GbkText::FromBytes("77")),
              "您已成功将30两银子转入77帐号");
}

TEST(BankTexts, MessageLinesNeverCutADoubleByteCharacter) {
    const std::string thirty(30, 'a');
    // Exactly 30 bytes stays on one line, with an empty second line.
    EXPECT_EQ(SplitMessageLines(Gbk(thirty)), std::make_pair(Gbk(thirty), platform::GbkText()));
    // Byte 29 starts a double-byte character: it stays whole on the first line.
    const std::string head(29, 'b');
    const std::string zhong = "\xd6\xd0"; // a GBK character
    auto lines = SplitMessageLines(Gbk(head + zhong + "tail"));
    EXPECT_EQ(lines.first.Bytes(), head + zhong);
    EXPECT_EQ(lines.second.Bytes(), "tail");
    // A trail byte of '\\' is not taken for a character of its own.
    const std::string slashTrail = "\x95\x5c";
    // Here `at` goes from 28 to 30 across the first pair and the loop stops, so the first line is
    // exactly 30 bytes and the second pair moves down whole.
    lines = SplitMessageLines(Gbk(std::string(28, 'c') + slashTrail + slashTrail + "x"));
    EXPECT_EQ(lines.first.Bytes(), std::string(28, 'c') + slashTrail);
    EXPECT_EQ(lines.second.Bytes(), slashTrail + "x");
    const std::string gbk =
        platform::Utf8ToGbk("输入密码不能为空! 若未设置过密码，请先设置密码后使用银行功能.");
    // A real message longer than 30 bytes. The two lines must join back into the original, and
    // each line must decode as GBK on its own, which fails if a character is cut.
    lines = SplitMessageLines(Gbk(gbk));
    EXPECT_EQ(lines.first.Bytes() + lines.second.Bytes(), gbk);
    EXPECT_TRUE(platform::TryGbkToUtf8(lines.first.Bytes()));
    EXPECT_TRUE(platform::TryGbkToUtf8(lines.second.Bytes()));
}

// Counts information requests, keeps every request sent and returns `works` from both calls, so a
// test can make sending fail.
class RecordingSender : public BankSender {
  public:
    bool SendBankInfo() override {
        ++info_requests;
        return works;
    }
    bool SendBankRequest(const BankRequest& request) override {
        sent.push_back(request);
        return works;
    }
    bool works = true;
    int info_requests = 0;
    std::vector<BankRequest> sent;
};

TEST(BankSession, RequestsAndAnswersThroughTheMask) {
    RecordingSender sender;
    BankSession bank(sender);
    // The props XML yields a maximum of 100, and loading sends exactly one information request.
    bank.LoadLimitsAndAsk(props::BankLimitsOf(std::string(
        R"(<p><banklimit remit_left="10" remit_pertime_min="1" remit_pertime_max="100"/></p>)")));
    EXPECT_EQ(sender.info_requests, 1);
    EXPECT_EQ(bank.limits().remit_per_time_max, 100);

    // A successful information answer takes the answer's wallet and bank and asks for a refresh
    // with no message.
    BankView view = bank.OnAnswer(11063, 0, 700, 900, false);
    EXPECT_TRUE(view.refresh_balances);
    EXPECT_FALSE(view.message);
    EXPECT_EQ(bank.balances().wallet, 700);

    // An accepted deposit returns an empty view but leaves the session masked and records one
    // request.
    view = bank.Deposit({"200"});
    EXPECT_EQ(view, BankView{});
    EXPECT_TRUE(bank.masked());
    ASSERT_EQ(sender.sent.size(), 1u);
    // The success text takes the amount, 200, from the request in flight. Passwords are cleared,
    // and the balances come from the answer.
    view = bank.OnAnswer(11061, 0, 500, 1100, false);
    EXPECT_EQ(view.message, std::optional<std::string>("您已从钱包成功存入200两银子"));
    EXPECT_TRUE(view.clear_passwords);
    EXPECT_EQ(bank.balances().bank, 1100);
    bank.DismissMessage();
    EXPECT_FALSE(bank.masked());

    // A refusal keeps the balances.
    bank.Fetch({"50", "bad"});
    // Result 13 gives the table text. The answer's zero balances are not applied, so the wallet
    // stays 500.
    view = bank.OnAnswer(11061, 13, 0, 0, false);
    EXPECT_EQ(view.message, std::optional<std::string>("密码错误!"));
    EXPECT_FALSE(view.refresh_balances);
    EXPECT_EQ(bank.balances().wallet, 500);

    // The success text shows the account as typed, "42". The bank becomes 1040 while the wallet
    // stays 500 even though the answer carried 0.
    bank.Transfer({"42", "42", "60", "pw"});
    view = bank.OnAnswer(11065, 0, 0, 1040, false);
    EXPECT_EQ(view.message, std::optional<std::string>("您已成功将60两银子转入42帐号"));
    EXPECT_EQ(bank.balances().bank, 1040);
    EXPECT_EQ(bank.balances().wallet, 500);

    // No bank password yet: the password page comes up.
    view = bank.OnAnswer(11063, 0, 500, 1040, true);
    // An information answer with no_password set switches to the password page and shows
    // kTextNoBankPassword.
    EXPECT_EQ(view.show_page, std::optional<BankPage>(BankPage::kPassword));
    EXPECT_EQ(view.message,
              std::optional<std::string>("银行密码为空，请设置密码后再使用银行功能！"));

    // A local refusal sends nothing; a failed send says why instead of masking for ever.
    const std::size_t before = sender.sent.size();
    // 999999 is more than the wallet of 500, so it is refused before sending and nothing is added
    // to `sent`.
    view = bank.Deposit({"999999"});
    EXPECT_EQ(view.message, std::optional<std::string>("请检查存入的金额是否有误!"));
    EXPECT_EQ(sender.sent.size(), before);
    // When the send fails, the view carries the offline text and no request stays in flight.
    sender.works = false;
    view = bank.ChangePassword({"", "n", "n"});
    EXPECT_EQ(view.message, std::optional<std::string>("您已经与服务器失去连接，请重新进入房间！"));
    EXPECT_FALSE(bank.inFlight());
}

TEST(BankSession, MissingPropsFileLeavesLimitsAtZero) {
    RecordingSender sender;
    BankSession bank(sender);
    // Without a props file the limits are all zero, yet the information request is still sent.
    bank.LoadLimitsAndAsk(props::BankLimitsOf(std::nullopt));
    EXPECT_EQ(bank.limits(), props::BankLimits{});
    EXPECT_EQ(sender.info_requests, 1);
}

} // namespace
