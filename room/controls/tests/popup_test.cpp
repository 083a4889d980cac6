/*
 * Tests the pop-up geometry helpers and two pop-ups that sit under a recording room window. The
 * geometry test checks the menu size and how a menu is pulled back inside its bounds. The menu
 * test checks that grey items keep the menu open, that enabled items close it and raise their id,
 * and that SetItem can replace an entry. The tip test checks that the label sizes itself to its
 * text.
 */
#include "room/controls/popup_geometry.h"
#include "room/controls/popup_menu.h"
#include "room/controls/tip_label.h"

#include "engine/ui/tests/element_test_support.h"
#include "platform/text/code_page.h"
#include "room/controls/tests/window_listener_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace room::controls;

TEST(PopupGeometry, MenuSizeAndPlace) {
    // Width 120 becomes 128; the item heights add up to 70 and the height becomes 105, the same 15
    // + 70 + 20 that the menu test expects.
    const engine::Size size = MenuSizeFor(120, {20, 20, 20, 10});
    EXPECT_EQ(size, (engine::Size{128, 105}));
    const engine::Rect bounds{0, 0, 800, 600};
    // 750 + 128 would pass 800, so the menu opens leftward at 750 - 128 = 622.
    EXPECT_EQ(MenuPlace({750, 100}, size, bounds), (engine::Point{622, 100}));
    // 550 + 105 would pass 600, so the menu opens upward at 550 - 105 = 445.
    EXPECT_EQ(MenuPlace({100, 550}, size, bounds), (engine::Point{100, 445}));
    // The bounds from (100, 80) to (180, 150).
    EXPECT_EQ(MenuPlace({60, 50}, size, {100, 80, 80, 70}), (engine::Point{100, 80}));
    // 20 is added to each dimension: 40 by 12 becomes 60 by 32.
    EXPECT_EQ(TipLabelSize(40, 12), (engine::Size{60, 32}));
}

class PopupTest : public room::controls::testing::WindowListenerTest {};

TEST_F(PopupTest, MenuItemsRaiseTheirIdsAndGreyItemsKeepTheMenuOpen) {
    auto* menu = Add<PopupMenu>("FastMenu", 10, 10, 0, 0);
    menu->Build();
    menu->AddItem(4, platform::GbkText::FromUtf8("房间设置"), 0xFFFFFFFF, true);
    menu->AddItem(5, platform::GbkText::FromUtf8("游戏商城"), 0xFF808080, false);
    // This entry has id 0, empty text and colour 0. The test then expects Item(2) to raise 7, the
    // fourth entry added.
    menu->AddItem(0, platform::GbkText(), 0, false);
    menu->AddItem(7, platform::GbkText::FromUtf8("关闭游戏房间"), 0xFFFFFFFF, true);
    const int bar = menu->SelectionBar()->Width();
    EXPECT_EQ(menu->Width(), bar + 8);
    EXPECT_EQ(menu->Height(), 15 + 70 + 20);
    menu->ShowAt(780, 100, {0, 0, 800, 600});
    // At x 780 the menu does not fit to the right, so it is placed one menu width to the left of
    // the point.
    EXPECT_EQ(menu->AbsoluteX(), 780 - menu->Width());
    // Item(1) is the disabled entry with id 5, so clicking it neither hides the menu nor raises
    // anything.
    ClickOn(menu->Item(1)); // grey
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_TRUE(Raised().empty());
    ClickOn(menu->Item(2));
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_EQ(Raised(), std::vector<std::string>{"FastMenu 560 7"});
    // Replaces the grey entry with an enabled one that has id 6; the next click on Item(1)
    // therefore raises 6.
    menu->SetItem(1, 6, platform::GbkText::FromUtf8("负分清零"), 0xFFFFFFFF, true);
    menu->SetItem(9, 6, platform::GbkText(), 0, true); // beyond the list: ignored
    menu->ShowAt(100, 100, {0, 0, 800, 600});
    ClickOn(menu->Item(1));
    EXPECT_EQ(Raised(), std::vector<std::string>{"FastMenu 560 6"});
}

TEST_F(PopupTest, TipLabelSizesItselfToItsText) {
    auto* tip = Add<TipLabel>("uiTipLabel", 10, 10, 100, 100);
    tip->Build();
    tip->ShowText(platform::GbkText::FromBytes("some tip"), 0xFFFFFFFF);
    const int w = tip->Text()->Width();
    const int h = tip->Text()->Height();
    ASSERT_GT(w, 0);
    EXPECT_EQ(tip->Width(), w + 20);
    EXPECT_EQ(tip->Height(), h + 20);
    EXPECT_EQ(tip->Text()->X(), 10);
    tip->ShowText(platform::GbkText(), 0xFF000000);
    // An empty text is ignored, so the earlier text and size remain.
    EXPECT_EQ(tip->Text()->GetText(), "some tip");
}

} // namespace
