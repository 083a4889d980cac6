/*
 * Tests the numeric box and the push button through a test root that routes clicks and typed GBK
 * text. The box tests check clamping to the upper limit, character filtering and the length cap,
 * showing and hiding by SetNumber, and the saturating decimal reader. The button test covers radio
 * behaviour in a group of four, toggling of a lone button, the effect of disabling it, and the
 * notifications logged on the parent panel.
 */
#include "room/controls/number_edit.h"
#include "room/controls/push_button.h"

#include "engine/ui/tests/element_test_support.h"
#include "platform/text/code_page.h"

#include <gtest/gtest.h>

namespace {

using namespace room::controls;
using engine::testing::EventLog;
using engine::testing::Recorder;
using engine::testing::TestRoot;
using engine::testing::TypeGbk;

// The sizes of the desk rule's boxes, the boxes these were made for, written out so the
// controls' tests need no panel.
constexpr int kDisconnectRateLongest = 3;
constexpr std::int64_t kDisconnectRateMost = 100;
constexpr int kLimitBoxLongest = 20;

class NumberEditTest : public ::testing::Test {
  protected:
    // Every box is created without a parent and placed at (0, 0), so boxes overlap; typing goes
    // straight to the given box, so the overlap does not matter here.
    NumberEdit* Add(const char* name, int longest, bool any, std::int64_t lo, std::int64_t hi) {
        auto e = std::make_unique<NumberEdit>();
        e->Create(name, 46, 13, nullptr);
        e->SetMaxLength(longest);
        e->SetAnyCharacter(any);
        e->SetLimits(lo, hi);
        return root_.AddChild(std::move(e), 0, 0);
    }
    TestRoot root_{300, 100};
};

TEST_F(NumberEditTest, LimitsAndAcceptedCharacters) {
    NumberEdit* rate = Add("短线率", kDisconnectRateLongest, false, 0, kDisconnectRateMost);
    // "150" is above the limit of 100, so the box ends up holding the limit.
    TypeGbk(*rate, "150");
    EXPECT_EQ(rate->GetText(), "100");
    NumberEdit* score = Add("最小分", kLimitBoxLongest, false, 0, 0);
    // With any-character off, the letter is dropped and only the digits remain.
    TypeGbk(*score, "12a3");
    EXPECT_EQ(score->GetText(), "123");
    NumberEdit* password = Add("锁桌密码", kLimitBoxLongest, true, 0, 0);
    // With any-character on, ASCII letters and signs are kept, but the converted double-byte
    // character is not.
    TypeGbk(*password, "aB!-" + platform::Utf8ToGbk("中") + "9");
    EXPECT_EQ(password->GetText(), "aB!-9");
    // 5 characters plus 30 more would be 35, but the length cap of 20 stops the text at 20.
    TypeGbk(*password, std::string(30, 'z'));
    EXPECT_EQ(password->GetText().size(), 20u);
}

TEST_F(NumberEditTest, SetNumberShowsAndFocusesOrHidesAndEmpties) {
    NumberEdit* box = Add("最大分", kLimitBoxLongest, false, 0, 0);
    // Showing with 0 writes "0" and takes focus; hiding both hides the box and empties its text.
    box->SetNumber(true, 0);
    EXPECT_TRUE(box->IsVisible());
    EXPECT_EQ(box->GetText(), "0");
    EXPECT_EQ(root_.Holding(engine::Holder::Focus), box);
    box->SetNumber(false, 0);
    EXPECT_FALSE(box->IsVisible());
    EXPECT_EQ(box->GetText(), "");
    // Twenty nines are beyond the 64-bit range, so the reader saturates; empty text has no digits
    // and gives 0.
    EXPECT_EQ(DecimalNumber("99999999999999999999"), INT64_MAX);
    EXPECT_EQ(DecimalNumber(""), 0);
}

TEST(PushButton, TogglesAloneAndTicksOneOfAGroup) {
    TestRoot root(300, 200);
    EventLog log;
    engine::Element* panel = root.AddChild(Recorder::Make(&log, "panel", 300, 200), 0, 0);
    std::vector<PushButton*> group;
    for (int i = 0; i < 4; ++i) {
        auto b = std::make_unique<PushButton>();
        b->Create("RadioButton", 160, 20, panel);
        b->SetGroup(10);
        group.push_back(panel->AddChild(std::move(b), 16, 50 + 22 * i));
    }
    auto single = std::make_unique<PushButton>();
    single->Create("RadioButton", 80, 20, panel);
    PushButton* alone = panel->AddChild(std::move(single), 16, 150);

    group[0]->SetOn(true);
    // y = 50 + 44 + 5 = 99 falls inside the third button, which spans 94 to 114.
    root.Click(20, 50 + 22 * 2 + 5);
    EXPECT_FALSE(group[0]->IsOn());
    EXPECT_TRUE(group[2]->IsOn());
    root.Click(20, 50 + 22 * 2 + 5); // a ticked group button stays ticked
    EXPECT_TRUE(group[2]->IsOn());
    group[2]->SetOn(false); // off does nothing in a group
    EXPECT_TRUE(group[2]->IsOn());

    // y = 155 falls inside the lone button, which spans 150 to 170.
    root.Click(20, 155);
    EXPECT_TRUE(alone->IsOn());
    root.Click(20, 155);
    EXPECT_FALSE(alone->IsOn());
    alone->Enable(false);
    root.Click(20, 155);
    EXPECT_FALSE(alone->IsOn());

    std::vector<std::string> raised;
    for (const std::string& line : log.Lines()) {
        if (line.find(" 529 ") != std::string::npos) {
            raised.push_back(line);
        }
    }
    // Four notifications are expected: both group clicks raise 529 with state 1, and the lone
    // button's two clicks raise 1 and then 0. The disabled click and the direct SetOn calls raise
    // nothing, so the last notification carries 0.
    EXPECT_EQ(raised.size(), 4u);
    EXPECT_NE(raised.back().find("529 0"), std::string::npos);
}

} // namespace
