/*
 * Drives the bank window through its session with a sender that records requests, checking pages,
 * tabs, balance texts, messages and the requests that go out. Every test starts from SetUp's
 * state: a built window at (20, 20) in a painted 640×480 root, default limits, and an info answer
 * of 800 in the wallet and 3000 in the bank, with the last flag false so the fetch page opens.
 * Input arrives as clicks at element positions, characters fed to edit boxes, and clicks on the
 * virtual keyboard's keys. Answers arrive through session_.OnAnswer and window_->Apply.
 */
#include "room/bank/bank_window.h"

#include "engine/ui/tests/element_test_support.h"
#include "platform/text/code_page.h"
#include "room/keyboard/key_layout.h"
#include "room/props/props_file.h"

#include <gtest/gtest.h>

namespace {

using namespace room;
using namespace room::bank;
using engine::testing::PaintedRoot;

// Records each request instead of sending it and reports success, so the tests can inspect what
// the window submitted.
class Sender : public BankSender {
  public:
    bool SendBankInfo() override { return true; }
    bool SendBankRequest(const BankRequest& r) override {
        sent.push_back(r);
        return true;
    }
    std::vector<BankRequest> sent;
};

class BankWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root_.painter_ok);
        auto w = std::make_unique<BankWindow>(session_);
        w->Create("BankWindow", BankWindow::kWidth, BankWindow::kHeight, nullptr);
        window_ = root_.AddChild(std::move(w), 20, 20);
        window_->Build();
        session_.LoadLimitsAndAsk(props::BankLimitsOf(std::nullopt));
        window_->Apply(session_.OnAnswer(kBankInfoAnswer, 0, 800, 3000, false));
    }
    // Clicks 4 pixels in from the element's top-left corner, so the point falls inside the
    // element.
    void ClickOn(const engine::Element* e) { root_.Click(e->AbsoluteX() + 4, e->AbsoluteY() + 4); }
    // Focuses the box with a click first; the characters go through OnChar, so the box's own
    // filter decides which ones stay.
    void TypeDigits(engine::EditBox* box, const std::string& digits) {
        ClickOn(box);
        for (char c : digits) {
            box->OnChar(static_cast<unsigned char>(c), 0);
        }
    }
    void PressKeys(const std::string& text) {
        for (char c : text) {
            // Searches the 68 key indices for the one whose character, with the second argument
            // false, is c; a character that no key yields is skipped without a click.
            for (int i = 0; i < 68; ++i) {
                if (keyboard::KeyCharacter(i, false) == c) {
                    ClickOn(window_->Keyboard()->Key(i));
                    break;
                }
            }
        }
    }
    // Label text is GBK; converting it lets the tests compare against the UTF-8 literals in this
    // file.
    std::string Utf8Of(const engine::Label* l) { return platform::GbkToUtf8(l->GetText()); }

    PaintedRoot root_{640, 480};
    // sender_ is declared before session_, which is built from it, so it already exists when
    // session_ is constructed.
    Sender sender_;
    BankSession session_{sender_};
    BankWindow* window_ = nullptr;
};

TEST_F(BankWindowTest, StartsOnTheFetchPageWithTheBalances) {
    EXPECT_EQ(window_->page(), BankPage::kFetch);
    EXPECT_TRUE(window_->Page(BankPage::kFetch)->IsVisible());
    EXPECT_FALSE(window_->Page(BankPage::kDeposit)->IsVisible());
    EXPECT_TRUE(window_->Tab(BankPage::kFetch)->IsOn());
    EXPECT_EQ(Utf8Of(window_->WalletText()), "您钱包中有800两银子");
    EXPECT_EQ(window_->FetchBalance()->GetText(), "3000");
}

TEST_F(BankWindowTest, FetchWithTheVirtualKeyboardThenContinue) {
    TypeDigits(window_->FetchAmount(), "250");
    ClickOn(window_->FetchPassword());
    ASSERT_TRUE(window_->Keyboard()->IsVisible());
    EXPECT_EQ(window_->Keyboard()->Target(), window_->FetchPassword());
    PressKeys("pw7");
    EXPECT_EQ(window_->FetchPassword()->GetText(), "pw7");
    ClickOn(window_->Keyboard()->Confirm());
    ClickOn(window_->Submit(BankPage::kFetch));
    ASSERT_EQ(sender_.sent.size(), 1u);
    EXPECT_EQ(sender_.sent[0].operation, kBankFetch);
    EXPECT_EQ(sender_.sent[0].amount, 250);
    EXPECT_EQ(sender_.sent[0].password, "pw7");
    // The mask is up while the request is outstanding.
    EXPECT_TRUE(window_->Mask()->IsVisible());

    // The move answer carries 800+250=1050 in the wallet and 3000-250=2750 in the bank.
    window_->Apply(session_.OnAnswer(kBankMoveAnswer, 0, 1050, 2750, false));
    EXPECT_TRUE(window_->MessageBox()->IsVisible());
    EXPECT_EQ(Utf8Of(window_->MessageLine(0)), "您已从银行成功取出250两银子");
    // A successful move empties the password box.
    EXPECT_EQ(window_->FetchPassword()->GetText(), "");
    EXPECT_EQ(window_->FetchBalance()->GetText(), "2750");
    // The mask blocks the pages until the message is dismissed.
    ClickOn(window_->Tab(BankPage::kDeposit));
    EXPECT_EQ(window_->page(), BankPage::kFetch);
    ClickOn(window_->ContinueButton());
    EXPECT_FALSE(window_->MessageBox()->IsVisible());
    EXPECT_FALSE(window_->Mask()->IsVisible());
    EXPECT_TRUE(window_->IsVisible());
}

TEST_F(BankWindowTest, DepositRefusedLocallyThenSafeQuitHidesTheBank) {
    ClickOn(window_->Tab(BankPage::kDeposit));
    ASSERT_EQ(window_->page(), BankPage::kDeposit);
    EXPECT_EQ(window_->DepositWallet()->GetText(), "800");
    // The box refuses 'a', leaving 900.
    TypeDigits(window_->DepositAmount(), "9a00");
    EXPECT_EQ(window_->DepositAmount()->GetText(), "900"); // digits only
    // With 800 in the wallet, 900 is refused before any request is sent.
    ClickOn(window_->Submit(BankPage::kDeposit));
    EXPECT_TRUE(sender_.sent.empty());
    EXPECT_EQ(Utf8Of(window_->MessageLine(0)), "请检查存入的金额是否有误!");
    ClickOn(window_->SafeQuitButton());
    EXPECT_FALSE(window_->IsVisible());
}

TEST_F(BankWindowTest, ALongMessageTakesTwoLines) {
    window_->Message("输入密码不能为空! 若未设置过密码，请先设置密码后使用银行功能.");
    EXPECT_FALSE(window_->MessageLine(0)->GetText().empty());
    EXPECT_FALSE(window_->MessageLine(1)->GetText().empty());
    // GetText returns the stored bytes, so the first line is held to 31 bytes.
    EXPECT_LE(window_->MessageLine(0)->GetText().size(), 31u);
}

TEST_F(BankWindowTest, NoPasswordYetOpensThePasswordPage) {
    // When the last flag is true, the answer switches to the password page.
    window_->Apply(session_.OnAnswer(kBankInfoAnswer, 0, 800, 3000, true));
    EXPECT_EQ(window_->page(), BankPage::kPassword);
    EXPECT_TRUE(window_->Tab(BankPage::kPassword)->IsOn());
    EXPECT_FALSE(window_->Tab(BankPage::kFetch)->IsOn());
    ClickOn(window_->ContinueButton());
    ClickOn(window_->NewPassword());
    PressKeys("abc");
    // The keyboard covers the next box until it is confirmed.
    ClickOn(window_->Keyboard()->Confirm());
    ClickOn(window_->NewPasswordAgain());
    EXPECT_EQ(window_->Keyboard()->Target(), window_->NewPasswordAgain());
    PressKeys("abc");
    ClickOn(window_->Keyboard()->Confirm());
    ClickOn(window_->Submit(BankPage::kPassword));
    ASSERT_EQ(sender_.sent.size(), 1u);
    // A new password is sent with an empty current password.
    EXPECT_EQ(sender_.sent[0].password, "");
    EXPECT_EQ(sender_.sent[0].new_password, "abc");
}

} // namespace
