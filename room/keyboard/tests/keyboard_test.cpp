/*
 * Tests the keyboard's character and position tables and its placement rule on their own. It then
 * tests a live keyboard attached to a 20-character password box in a painted root. Clicks go
 * through the root at key positions, so they take the same notify path as the pointer.
 */
#include "room/keyboard/key_layout.h"
#include "room/keyboard/virtual_keyboard.h"

#include "engine/ui/tests/element_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace room::keyboard;
using engine::testing::PaintedRoot;

std::string Row(int first, int count, bool upper) {
    std::string row;
    for (int i = first; i < first + count; ++i) {
        row += KeyCharacter(i, upper);
    }
    return row;
}

TEST(KeyLayout, BothLayoutsDifferOnlyInTheLetters) {
    EXPECT_EQ(Row(0, 14, false), "~!@#$%^&*()_+|");
    EXPECT_EQ(Row(14, 14, false), "`1234567890-=\\");
    EXPECT_EQ(Row(28, 14, false), "qwertyuiop{}[]");
    EXPECT_EQ(Row(42, 13, false), "asdfghjkl:\";'");
    EXPECT_EQ(Row(55, 13, false), "zxcvbnm<>?,./");
    EXPECT_EQ(Row(28, 14, true), "QWERTYUIOP{}[]");
    EXPECT_EQ(Row(14, 14, true), Row(14, 14, false));
    int digits = 0;
    // IsDigitKey returns bool, counted here as 0 or 1.
    for (int i = 0; i < kKeyCount; ++i) {
        digits += IsDigitKey(i);
    }
    EXPECT_EQ(digits, 10);
}

TEST(KeyLayout, KeysStepAcrossRowsAndNoneLiesUnderTheWideButtons) {
    EXPECT_EQ(KeyPosition(0), (engine::Point{3, 3}));
    // 3 + 13 × 26 = 341, the last key of row 1.
    EXPECT_EQ(KeyPosition(13), (engine::Point{341, 3}));
    EXPECT_EQ(KeyPosition(14), (engine::Point{3, 24}));
    // Index 42 starts row 4: y = 3 + 3 × 21 = 66.
    EXPECT_EQ(KeyPosition(42), (engine::Point{3, 66}));
    // Row 5 starts at 55, so index 67 is 12 steps in: x = 3 + 12 × 26 = 315, y = 3 + 4 × 21 = 87.
    EXPECT_EQ(KeyPosition(67), (engine::Point{315, 87}));
    // The rects of the backspace, case and confirm buttons as Build places them.
    const engine::Rect buttons[] = {{367, 3, 100, 41}, {367, 45, 100, 20}, {341, 66, 126, 41}};
    for (int i = 0; i < kKeyCount; ++i) {
        const engine::Point k = KeyPosition(i);
        for (const engine::Rect& b : buttons) {
            const engine::Rect key = engine::Rect::At(k, {kKeyWidth, kKeyHeight});
            EXPECT_FALSE(engine::Overlaps(key, b)) << "key " << i;
        }
    }
}

TEST(KeyLayout, PlacedBesideTheBoxOrFlushWithTheEdges) {
    // 85 + 470 + 15 = 570 fits in 800 and 78 + 18 + 110 = 206 fits in 600, so the keyboard sits at
    // (85 + 15, 78 + 18).
    EXPECT_EQ(PlaceBesideBox(85, 78, 18, 470, 110, 800, 600), (engine::Point{100, 96}));
    // Near the right edge: flush with it. Near the bottom: above the box.
    EXPECT_EQ(PlaceBesideBox(300, 78, 18, 470, 110, 700, 600), (engine::Point{230, 96}));
    // 300 + 470 + 15 = 785 > 700 gives x = 700 − 470 = 230; 500 + 18 + 110 = 628 > 600 gives y =
    // 500 − 110 = 390.
    EXPECT_EQ(PlaceBesideBox(85, 500, 18, 470, 110, 800, 600), (engine::Point{100, 390}));
}

class KeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root_.painter_ok);
        auto e = std::make_unique<engine::EditBox>();
        e->Create("password", 256, 18, nullptr);
        e->SetMaxLength(20);
        e->SetPasswordChar('*');
        box_ = root_.AddChild(std::move(e), 85, 78);
        auto k = std::make_unique<VirtualKeyboard>();
        k->Create("虚拟键盘", VirtualKeyboard::kWidth, VirtualKeyboard::kHeight, nullptr);
        k->Build();
        // Hidden at first, so the test sees that Attach shows it.
        k->Show(false);
        keyboard_ = root_.AddChild(std::move(k), 0, 0);
        keyboard_->Attach(box_);
    }
    // Clicks 5 pixels inside the key's top-left corner, well inside its 25 by 20 area.
    void ClickKey(KeyButton* key) { root_.Click(key->AbsoluteX() + 5, key->AbsoluteY() + 5); }
    KeyButton* KeyFor(char c) {
        for (int i = 0; i < kKeyCount; ++i) {
            // Looks keys up in the lower-case layout, so 'q' finds index 28 whatever the case.
            if (KeyCharacter(i, false) == c) {
                return keyboard_->Key(i);
            }
        }
        return nullptr;
    }

    PaintedRoot root_{640, 400};
    engine::EditBox* box_ = nullptr;
    VirtualKeyboard* keyboard_ = nullptr;
};

TEST_F(KeyboardTest, ClicksTypeIntoTheAttachedBox) {
    EXPECT_TRUE(keyboard_->IsVisible());
    // Attach placed it at 85 + 15 and 78 + 18, since it fits in the 640 by 400 root.
    EXPECT_EQ(keyboard_->X(), 100);
    EXPECT_EQ(keyboard_->Y(), 96);
    ClickKey(KeyFor('a'));
    ClickKey(KeyFor('7'));
    ClickKey(keyboard_->CaseSwitch());
    EXPECT_EQ(keyboard_->Key(28)->GetText(), "Q");
    ClickKey(KeyFor('q') ? KeyFor('q') : keyboard_->Key(28));
    // Index 30 is 'e' in the lower layout, typed as 'E' after the case switch.
    ClickKey(keyboard_->Key(30)); // "E" now
    EXPECT_EQ(box_->GetText(), "a7QE");
    // The password character hides every typed character.
    EXPECT_EQ(box_->DisplayText(), "****");
    ClickKey(keyboard_->Backspace());
    EXPECT_EQ(box_->GetText(), "a7Q");
    ClickKey(keyboard_->Confirm());
    EXPECT_FALSE(keyboard_->IsVisible());
}

TEST_F(KeyboardTest, TheBoxKeepsItsOwnLengthLimit) {
    // Key 0 is '~'. The five clicks past the limit reach the box, which refuses them.
    for (int i = 0; i < 25; ++i) {
        ClickKey(keyboard_->Key(0));
    }
    EXPECT_EQ(box_->GetText(), std::string(20, '~'));
    keyboard_->Forget(box_);
    // Backspace after Forget has no target, so the text keeps its 20 characters.
    ClickKey(keyboard_->Backspace());
    EXPECT_EQ(box_->GetText().size(), 20u);
}

TEST_F(KeyboardTest, ADigitKeyIsBlueAfterThePointerPassedOverIt) {
    KeyButton* seven = KeyFor('7');
    // Before any hover a digit key carries the digit colour.
    EXPECT_EQ(seven->TextColour(), kDigitTextColour);
    root_.Mouse(engine::MouseEvent::Move, seven->AbsoluteX() + 5, seven->AbsoluteY() + 5);
    EXPECT_TRUE(seven->Hovered());
    root_.Frame(0xFF000000u);
    // The hover background is drawn under the key.
    EXPECT_EQ(root_.Pixel(seven->AbsoluteX() + 1, seven->AbsoluteY() + 1),
              kHoverBackColour & 0xFFFFFFu);
    root_.Mouse(engine::MouseEvent::Move, 630, 390);
    EXPECT_FALSE(seven->Hovered());
    // Leaving sets every key to the key colour, digits included.
    EXPECT_EQ(seven->TextColour(), kKeyTextColour);
}

} // namespace
