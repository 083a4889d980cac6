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
        ASSERT_TRUE(root.painter_ok);
        auto w = std::make_unique<BankWindow>(session);
        w->Create("BankWindow", BankWindow::kWidth, BankWindow::kHeight, nullptr);
        window = root.AddChild(std::move(w), 20, 20);
        window->Build();
        session.LoadLimitsAndAsk(props::BankLimitsOf(std::nullopt));
        window->Apply(session.OnAnswer(kBankInfoAnswer, 0, 800, 3000, false));
    }
    void ClickOn(const engine::Element* e) { root.Click(e->AbsoluteX() + 4, e->AbsoluteY() + 4); }
    void TypeDigits(engine::EditBox* box, const std::string& digits) {
        ClickOn(box);
        for (char c : digits) {
            box->OnChar(static_cast<unsigned char>(c), 0);
        }
    }
    void PressKeys(const std::string& text) {
        for (char c : text) {
            for (int i = 0; i < 68; ++i) {
                if (keyboard::KeyCharacter(i, false) == c) {
                    ClickOn(window->Keyboard()->Key(i));
                    break;
                }
            }
        }
    }
    std::string Utf8Of(const engine::Label* l) { return platform::GbkToUtf8(l->GetText()); }

    PaintedRoot root{640, 480};
    Sender sender;
    BankSession session{sender};
    BankWindow* window = nullptr;
};

TEST_F(BankWindowTest, StartsOnTheFetchPageWithTheBalances) {
    EXPECT_EQ(window->page(), BankPage::kFetch);
    EXPECT_TRUE(window->Page(BankPage::kFetch)->IsVisible());
    EXPECT_FALSE(window->Page(BankPage::kDeposit)->IsVisible());
    EXPECT_TRUE(window->Tab(BankPage::kFetch)->IsOn());
    EXPECT_EQ(Utf8Of(window->WalletText()), "您钱包中有800两银子");
    EXPECT_EQ(window->FetchBalance()->GetText(), "3000");
}

TEST_F(BankWindowTest, FetchWithTheVirtualKeyboardThenContinue) {
    TypeDigits(window->FetchAmount(), "250");
    ClickOn(window->FetchPassword());
    ASSERT_TRUE(window->Keyboard()->IsVisible());
    EXPECT_EQ(window->Keyboard()->Target(), window->FetchPassword());
    PressKeys("pw7");
    EXPECT_EQ(window->FetchPassword()->GetText(), "pw7");
    ClickOn(window->Keyboard()->Confirm());
    ClickOn(window->Submit(BankPage::kFetch));
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(sender.sent[0].operation, kBankFetch);
    EXPECT_EQ(sender.sent[0].amount, 250);
    EXPECT_EQ(sender.sent[0].password, "pw7");
    EXPECT_TRUE(window->Mask()->IsVisible());

    window->Apply(session.OnAnswer(kBankMoveAnswer, 0, 1050, 2750, false));
    EXPECT_TRUE(window->MessageBox()->IsVisible());
    EXPECT_EQ(Utf8Of(window->MessageLine(0)), "您已从银行成功取出250两银子");
    EXPECT_EQ(window->FetchPassword()->GetText(), "");
    EXPECT_EQ(window->FetchBalance()->GetText(), "2750");
    // The mask blocks the pages until the message is dismissed.
    ClickOn(window->Tab(BankPage::kDeposit));
    EXPECT_EQ(window->page(), BankPage::kFetch);
    ClickOn(window->ContinueButton());
    EXPECT_FALSE(window->MessageBox()->IsVisible());
    EXPECT_FALSE(window->Mask()->IsVisible());
    EXPECT_TRUE(window->IsVisible());
}

TEST_F(BankWindowTest, DepositRefusedLocallyThenSafeQuitHidesTheBank) {
    ClickOn(window->Tab(BankPage::kDeposit));
    ASSERT_EQ(window->page(), BankPage::kDeposit);
    EXPECT_EQ(window->DepositWallet()->GetText(), "800");
    TypeDigits(window->DepositAmount(), "9a00");
    EXPECT_EQ(window->DepositAmount()->GetText(), "900"); // digits only
    ClickOn(window->Submit(BankPage::kDeposit));
    EXPECT_TRUE(sender.sent.empty());
    EXPECT_EQ(Utf8Of(window->MessageLine(0)), "请检查存入的金额是否有误!");
    ClickOn(window->SafeQuitButton());
    EXPECT_FALSE(window->IsVisible());
}

TEST_F(BankWindowTest, ALongMessageTakesTwoLines) {
    window->Message("输入密码不能为空! 若未设置过密码，请先设置密码后使用银行功能.");
    EXPECT_FALSE(window->MessageLine(0)->GetText().empty());
    EXPECT_FALSE(window->MessageLine(1)->GetText().empty());
    EXPECT_LE(window->MessageLine(0)->GetText().size(), 31u);
}

TEST_F(BankWindowTest, NoPasswordYetOpensThePasswordPage) {
    window->Apply(session.OnAnswer(kBankInfoAnswer, 0, 800, 3000, true));
    EXPECT_EQ(window->page(), BankPage::kPassword);
    EXPECT_TRUE(window->Tab(BankPage::kPassword)->IsOn());
    EXPECT_FALSE(window->Tab(BankPage::kFetch)->IsOn());
    ClickOn(window->ContinueButton());
    ClickOn(window->NewPassword());
    PressKeys("abc");
    // The keyboard covers the next box until it is confirmed.
    ClickOn(window->Keyboard()->Confirm());
    ClickOn(window->NewPasswordAgain());
    EXPECT_EQ(window->Keyboard()->Target(), window->NewPasswordAgain());
    PressKeys("abc");
    ClickOn(window->Keyboard()->Confirm());
    ClickOn(window->Submit(BankPage::kPassword));
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(sender.sent[0].password, "");
    EXPECT_EQ(sender.sent[0].newPassword, "abc");
}

} // namespace
