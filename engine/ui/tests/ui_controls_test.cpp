/*
 * Drives the sliced panel, button, edit box and label through a root element and checks what they
 * draw, which frame they show, what text they hold and which notifications their listener logs.
 * Each check builds its controls inside a recording listener, feeds mouse, key or input-method
 * events through the root or the control, then reads the control's state or the root's painted
 * pixels. The painted checks need a root whose painter came up, and they compare against golden
 * images or measured font widths. Double-byte text is built as GBK from UTF-8 literals so the edit
 * box sees multi-byte characters.
 */
#include "engine/graphics/glyph_font.h"
#include "engine/resources/texture_codecs.h"
#include "engine/ui/tests/element_test_support.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_edit_box.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sliced_panel.h"

#include "platform/file_io.h"
#include "platform/text/code_page.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using testing::EventLog;
using testing::FrameStore;
using testing::PaintedRoot;
using testing::Recorder;
using testing::TestRoot;

// The edit box and label work on GBK bytes, so UTF-8 literals are converted before use; one
// Chinese character becomes two bytes.
std::string Gbk(const char* utf8) {
    return platform::Utf8ToGbk(utf8);
}

// ---------------------------------------------------------------- sliced panel

// The frames of the golden images (see tests/data/make_sliced_panel_goldens.py).
std::unique_ptr<Texture> GoldenFrame(int i) {
    // Frame sizes vary with the index so the layouts use unequal pieces: i = 1 gives 8 x 6, and i
    // = 2 gives 5 + 6 % 4 = 7 by 4 + 10 % 3 = 5.
    const int w = 5 + (3 * i) % 4;
    const int h = 4 + (5 * i) % 3;
    auto t = Texture::Create(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Each pixel is opaque, with red set by the frame index, green by the column and blue
            // by the row, so a misplaced or flipped piece changes the pixels.
            t->Row(y)[x] = 0xFF000000u | static_cast<std::uint32_t>(28 * i + 20) << 16 |
                           static_cast<std::uint32_t>(30 * x) << 8 |
                           static_cast<std::uint32_t>(30 * y);
        }
    }
    return t;
}

TEST(SlicedPanel, MatchesTheGoldenImageOfEveryLayout) {
    struct Case {
        int frames;
        bool vertical;
        const char* golden;
    };
    const Case cases[] = {{2, false, "sliced_panel_2.png"}, {2, true, "sliced_panel_2v.png"},
                          {3, false, "sliced_panel_3.png"}, {3, true, "sliced_panel_3v.png"},
                          {4, false, "sliced_panel_4.png"}, {8, false, "sliced_panel_8.png"},
                          {9, false, "sliced_panel_9.png"}, {5, false, "sliced_panel_5.png"}};
    // Each layout puts a 100 x 50 panel at (3, 2) in a 110 x 60 root painted over black and must
    // match its PNG exactly.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        PaintedRoot root(110, 60);
        ASSERT_TRUE(root.painter_ok);
        // The store keeps the textures alive while the panel draws from the frames that refer to
        // them.
        FrameStore store;
        std::vector<PictureFrame> frames;
        for (int i = 0; i < c.frames; ++i) {
            frames.push_back(store.Keep(GoldenFrame(i)));
        }
        auto panel = std::make_unique<SlicedPanel>();
        panel->Create("panel", 100, 50, nullptr);
        panel->SetVertical(c.vertical);
        panel->SetPictureFrames(std::move(frames), 8, 6, false, PictureKind::Animation,
                                "Test.Panel", false);
        root.AddChild(std::move(panel), 3, 2);
        root.Frame(0xFF000000u);

        auto bytes = platform::ReadWholeFile(std::string(LOBBY_TEST_DATA_DIR) + "/" + c.golden);
        ASSERT_TRUE(bytes);
        auto golden = LoadTexture(
            ByteSpan(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
        ASSERT_TRUE(golden);
        int differing = 0;
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 110; ++x) {
                // The golden's alpha byte is masked off because the root's pixels compare as
                // 24-bit colour values.
                differing += root.Pixel(x, y) != (golden->At(x, y) & 0xFFFFFFu);
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

// ---------------------------------------------------------------- button

struct ButtonFixture {
    // Four solid frames with distinct greys stand for the button states; CurrentFrame reports
    // which index is shown.
    ButtonFixture() {
        std::vector<PictureFrame> frames;
        for (std::uint32_t c : {0xFF101010u, 0xFF202020u, 0xFF303030u, 0xFF404040u}) {
            frames.push_back(store.Solid(40, 20, c));
        }
        listener = root.AddChild(Recorder::Make(&log, "l", 200, 100), 0, 0);
        auto b = std::make_unique<Button>();
        b->Create("ok", 40, 20, listener);
        b->SetPictureFrames(std::move(frames), 40, 20, false, PictureKind::Animation, "T.Btn",
                            true);
        // The listener fills the root from (0, 0), so the button covers root x 10..49 and y
        // 10..29: (15, 15) is on it and (100, 80) is off it.
        button = listener->AddChild(std::move(b), 10, 10);
    }
    int Clicks() const {
        int n = 0;
        for (const auto& line : log.Lines()) {
            // A click is counted only when the listener logged this exact notification line from
            // the button named "ok".
            n += line == "l notify ok 528 1";
        }
        return n;
    }

    EventLog log;
    FrameStore store;
    TestRoot root;
    Recorder* listener = nullptr;
    Button* button = nullptr;
};

TEST(Button, StatesAndClicksForMouseScripts) {
    using E = MouseEvent;
    struct Step {
        E event;
        int x, y;
    };
    struct Case {
        const char* name;
        bool enabled;
        bool double_click_clicks;
        std::vector<Step> steps;
        int frame;
        int clicks;
    };
    const std::vector<Case> cases = {
        {"enter", true, false, {{E::Move, 15, 15}}, kButtonHover, 0},
        {"press", true, false, {{E::Move, 15, 15}, {E::LeftDown, 15, 15}}, kButtonPressed, 0},
        {"click",
         true,
         false,
         {{E::Move, 15, 15}, {E::LeftDown, 15, 15}, {E::LeftUp, 15, 15}},
         kButtonHover,
         1},
        {"release outside",
         true,
         false,
         {{E::Move, 15, 15}, {E::LeftDown, 15, 15}, {E::Move, 100, 80}, {E::LeftUp, 100, 80}},
         kButtonNormal,
         0},
        {"leave while pressed shows pressed again on return",
         true,
         false,
         {{E::Move, 15, 15}, {E::LeftDown, 15, 15}, {E::Move, 100, 80}, {E::Move, 16, 15}},
         kButtonPressed,
         0},
        {"double click without the flag",
         true,
         false,
         {{E::LeftDown, 15, 15},
          {E::LeftUp, 15, 15},
          {E::LeftDoubleClick, 15, 15},
          {E::LeftUp, 15, 15}},
         kButtonHover,
         1},
        {"double click with the flag",
         true,
         true,
         {{E::LeftDown, 15, 15},
          {E::LeftUp, 15, 15},
          {E::LeftDoubleClick, 15, 15},
          {E::LeftUp, 15, 15}},
         kButtonHover,
         2},
        {"disabled click",
         false,
         false,
         {{E::Move, 15, 15}, {E::LeftDown, 15, 15}, {E::LeftUp, 15, 15}},
         kButtonDisabled,
         0},
    };
    // Every case gets a new fixture, so state and the log never carry over; the flag and the
    // enabled state are set before any event.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonFixture f;
        f.button->double_click_clicks = c.double_click_clicks;
        f.button->Enable(c.enabled);
        for (const Step& s : c.steps) {
            f.root.Mouse(s.event, s.x, s.y);
        }
        EXPECT_EQ(f.button->CurrentFrame(), c.frame);
        EXPECT_EQ(f.Clicks(), c.clicks);
    }
}

TEST(Button, EnablingUnderTheCursorShowsHoverAndFocusLossCancels) {
    ButtonFixture f;
    // Disabled under the cursor, the button stays on its disabled frame, and enabling it shows
    // hover at once with no new move.
    f.button->Enable(false);
    f.root.Mouse(MouseEvent::Move, 15, 15);
    EXPECT_EQ(f.button->CurrentFrame(), kButtonDisabled);
    f.button->Enable(true);
    EXPECT_EQ(f.button->CurrentFrame(), kButtonHover);
    f.root.Mouse(MouseEvent::LeftDown, 15, 15);
    // Cancelling captures mid-press returns the button to normal and sends no click.
    f.root.CancelAllCaptures();
    EXPECT_EQ(f.button->CurrentFrame(), kButtonNormal);
    EXPECT_EQ(f.Clicks(), 0);
}

TEST(Button, RepeatClicksEveryTickAfterTheDelayWhileHeldAndHovered) {
    ButtonFixture f;
    f.button->repeat = true;
    f.root.Mouse(MouseEvent::Move, 15, 15);
    f.root.Mouse(MouseEvent::LeftDown, 15, 15);
    // Only the root's clock drives the repeat; the tick's time step is the same throughout.
    f.root.TickTree(0.03f);
    f.root.now += Button::kRepeatDelayMs;
    f.root.TickTree(0.03f); // exactly 500 ms: not yet
    EXPECT_EQ(f.Clicks(), 0);
    // One millisecond past the delay, each tick adds one click, so two ticks give two; once the
    // cursor leaves, ticks stop clicking although the button is still held.
    f.root.now += 1;
    f.root.TickTree(0.03f);
    f.root.TickTree(0.03f);
    EXPECT_EQ(f.Clicks(), 2);
    f.root.Mouse(MouseEvent::Move, 100, 80); // held but not hovered
    f.root.TickTree(0.03f);
    EXPECT_EQ(f.Clicks(), 2);
}

TEST(Button, ListenerMayDeleteTheButtonFromTheClick) {
    ButtonFixture f;
    Element::Watch watch(f.button);
    f.listener->on_notify = [&f](Element* sender, int code) {
        if (code == kNotifyButtonClicked) {
            // Removing the sender and resetting the returned pointer destroys the button inside
            // its own click notification.
            f.listener->RemoveChild(sender, false).reset();
        }
    };
    f.root.Click(15, 15);
    // The watch reports null once the button is gone; the later move and tick must not reach the
    // destroyed button.
    EXPECT_EQ(watch.Get(), nullptr);
    EXPECT_EQ(f.Clicks(), 1);
    f.root.Mouse(MouseEvent::Move, 16, 16);
    f.root.TickTree(0.03f);
}

// ---------------------------------------------------------------- edit box

class EditScript : public ::testing::Test {
  protected:
    // The root must paint because the edit box measures text with the painter's font; the box is
    // 120 x 18 at (10, 10).
    void SetUp() override {
        ASSERT_TRUE(root_.painter_ok);
        listener_ = root_.AddChild(Recorder::Make(&log_, "l", 300, 100), 0, 0);
        auto e = std::make_unique<EditBox>();
        e->Create("edit", 120, 18, listener_);
        box_ = listener_->AddChild(std::move(e), 10, 10);
    }
    void Type(const std::string& gbk) { engine::testing::TypeGbk(*box_, gbk); }
    const Font& Font_() { return *root_.painter.GetFont(); }

    EventLog log_;
    PaintedRoot root_{300, 100};
    Recorder* listener_ = nullptr;
    EditBox* box_ = nullptr;
};

TEST_F(EditScript, KeyScriptsOverGbkText) {
    enum Op { Text, Char, Key, Backspace };
    struct Step {
        Op op;
        std::string text;
        unsigned code = 0;
    };
    // T steps carry GBK bytes; K steps send a key press; the backspace step is OnChar with 8.
    auto T = [](const char* utf8) { return Step{Text, Gbk(utf8)}; };
    auto K = [](unsigned key) { return Step{Key, "", key}; };
    const Step bs{Backspace, ""};
    struct Case {
        const char* name;
        int max_length;
        char password;
        std::vector<Step> steps;
        std::string text;
        std::size_t insertion;
        std::string display;
    };
    const std::string trail5c = "\x95\x5c"; // a double-byte character whose trail is '\'
    const std::vector<Case> cases = {
        {"backspace removes double-byte characters whole",
         1024,
         0,
         {T("ab中文"), bs},
         Gbk("ab中"),
         4,
         Gbk("ab中")},
        {"backspace twice", 1024, 0, {T("ab中文"), bs, bs}, "ab", 2, "ab"},
        {"delete after home", 1024, 0, {T("中a"), K(kKeyHome), K(kKeyDelete)}, "a", 0, "a"},
        {"left and right step over whole characters",
         1024,
         0,
         {T("中文x"), K(kKeyLeft), K(kKeyLeft), K(kKeyDelete)},
         Gbk("中x"),
         2,
         Gbk("中x")},
        {"trail byte 0x5C stays with its character",
         1024,
         0,
         {Step{Text, "a" + trail5c}, bs},
         "a",
         1,
         "a"},
        {"backspace at the start does nothing", 1024, 0, {T("ab"), K(kKeyHome), bs}, "ab", 0, "ab"},
        {"delete at the end does nothing", 1024, 0, {T("ab"), K(kKeyDelete)}, "ab", 2, "ab"},
        {"page down and end go to the end, page up to the start",
         1024,
         0,
         {T("abc"), K(kKeyPageUp), K(kKeyRight), K(kKeyPageDown), bs},
         "ab",
         2,
         "ab"},
        {"the limit refuses a whole insertion",
         16,
         0,
         {T("0123456789"), T("abcdefg")},
         "0123456789",
         10,
         "0123456789"},
        {"the limit accepts what fits",
         16,
         0,
         {T("0123456789"), T("abcdef")},
         "0123456789abcdef",
         16,
         "0123456789abcdef"},
        {"a typed character over the limit is refused",
         2,
         0,
         {T("中"), Step{Char, "", 'x'}},
         Gbk("中"),
         2,
         Gbk("中")},
        {"password keeps printable ASCII", 1024, '*', {T("a\tb")}, "ab", 2, "**"},
        {"password drops double-byte characters whole (no stray trail byte)",
         1024,
         '*',
         {T("a中b"), Step{Text, trail5c}},
         "ab",
         2,
         "**"},
        {"control characters are dropped",
         1024,
         0,
         {Step{Text, "a\x01\x1f"
                     "b"}},
         "ab",
         2,
         "ab"},
    };
    // Each case clears the box and resets its limit and password character, so cases share one box
    // without sharing text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box_->Clear();
        box_->SetMaxLength(c.max_length);
        box_->SetPasswordChar(c.password);
        for (const Step& s : c.steps) {
            switch (s.op) {
            case Text:
                box_->InsertText(s.text);
                break;
            case Char:
                box_->OnChar(s.code, 0);
                break;
            case Key:
                box_->OnKey(s.code, 0, true);
                break;
            case Backspace:
                box_->OnChar(8, 0);
                break;
            }
        }
        EXPECT_EQ(box_->GetText(), c.text);
        // The insertion point counts bytes: "ab" plus one GBK character leaves it at 4.
        EXPECT_EQ(box_->InsertionPoint(), c.insertion);
        EXPECT_EQ(box_->DisplayText(), c.display);
    }
}

TEST_F(EditScript, TypedDoubleByteCharactersAndInputMethod) {
    // Typing goes through the box's character input, so each character arrives as two bytes.
    Type(Gbk("你好"));
    EXPECT_EQ(box_->GetText(), Gbk("你好"));
    const std::string hao = Gbk("号");
    // The input-method character packs the lead byte times 256 plus the trail byte.
    const unsigned code =
        static_cast<unsigned char>(hao[0]) * 256u + static_cast<unsigned char>(hao[1]);
    EXPECT_EQ(box_->OnImeMessage(kImeChar, code, 0), 0);
    EXPECT_EQ(box_->GetText(), Gbk("你好号"));
    box_->OnImeMessage(kImeComposition, 0, 0);
    // The composition window follows the caret: the box's x of 10 plus its caret offset, using the
    // painter's font.
    EXPECT_EQ(root_.composition.x, 10 + box_->CaretX());
    EXPECT_EQ(root_.composition_font, root_.painter.GetFont());
}

TEST_F(EditScript, CaretFollowsMeasuredWidthsAndScrolls) {
    box_->InsertText("ab");
    EXPECT_EQ(box_->CaretX(), Font_().Measure("ab").width);
    std::string longer(40, 'w');
    // After forty-two characters the text is wider than the box, so the caret is held at the last
    // column and the text shifts left so that its end lands there.
    box_->InsertText(longer);
    EXPECT_EQ(box_->CaretX(), box_->Width() - 1);
    EXPECT_LT(box_->TextOffsetX(), 0);
    EXPECT_EQ(box_->TextOffsetX() + Font_().Measure("ab" + longer).width, box_->Width() - 1);
    // Home brings the caret and the text offset back to 0.
    box_->OnKey(kKeyHome, 0, true);
    EXPECT_EQ(box_->CaretX(), 0);
    EXPECT_EQ(box_->TextOffsetX(), 0);
    box_->OnKey(kKeyEnd, 0, true);
    EXPECT_EQ(box_->CaretX(), box_->Width() - 1);
}

// A limit of 0 is raised to 1 and 5000 is cut to 1024.
TEST_F(EditScript, LimitsAndNotifications) {
    box_->SetMaxLength(0);
    EXPECT_EQ(box_->MaxLength(), 1);
    box_->SetMaxLength(5000);
    EXPECT_EQ(box_->MaxLength(), 1024);

    // Taking focus makes the box the keyboard holder; handing focus to the listener leaves no
    // keyboard holder.
    box_->SetHolder(Holder::Focus);
    EXPECT_EQ(root_.Holding(Holder::Keyboard), box_);
    box_->InsertText("hi");
    // Enter, Tab and Escape each reach the listener as a notification, checked in order below.
    box_->OnChar(13, 0);
    box_->OnChar(9, 0);
    box_->OnChar(27, 0);
    listener_->SetHolder(Holder::Focus);
    EXPECT_EQ(root_.Holding(Holder::Keyboard), nullptr);
    std::vector<std::string> notes;
    for (const auto& line : log_.Lines()) {
        // Only lines starting with the listener's name, "notify" and the box's name are kept, in
        // the order they were logged.
        if (line.rfind("l notify edit", 0) == 0) {
            notes.push_back(line);
        }
    }
    EXPECT_EQ(notes, (std::vector<std::string>{"l notify edit 513 1", "l notify edit 514 2",
                                               "l notify edit 515 0", "l notify edit 516 0",
                                               "l notify edit 513 0"}));
}

TEST_F(EditScript, CanAcceptRefusalInsertsNothingAndSetTextCopiesItsOwnText) {
    struct DigitsOnly : EditBox {
        // Refusing any character that is not a digit makes a mixed insertion fail whole, as "12a"
        // leaves the text empty.
        bool CanAccept(unsigned c, bool double_byte) override {
            return !double_byte && c >= '0' && c <= '9';
        }
        void OnTextChanged() override { ++changes; }
        int changes = 0;
    };
    auto d = std::make_unique<DigitsOnly>();
    d->Create("digits", 80, 18, nullptr);
    DigitsOnly* digits = root_.AddChild(std::move(d), 0, 50);
    EXPECT_FALSE(digits->InsertText("12a"));
    EXPECT_EQ(digits->GetText(), "");
    EXPECT_TRUE(digits->InsertText("123"));
    // SetText receives the box's own text and must leave "123".
    digits->SetText(digits->GetText());
    EXPECT_EQ(digits->GetText(), "123");
    digits->OnChar(8, 0);
    EXPECT_EQ(digits->GetText(), "12");
    // Three changes for the insertion, SetText and backspace: the refused insertion does not call
    // OnTextChanged.
    EXPECT_EQ(digits->changes, 3);
}

TEST_F(EditScript, CaretBlinksOnlyWhileTheBoxHasTheKeyboard) {
    box_->InsertText("x");
    // Before the box holds the keyboard, ticks leave the caret hidden.
    root_.TickTree(0.03f);
    EXPECT_FALSE(box_->CaretShown());
    root_.Click(15, 15); // a press gives the box the keyboard
    EXPECT_EQ(root_.Holding(Holder::Keyboard), box_);
    EXPECT_TRUE(box_->CaretShown());
    // Each blink period moves the clock so the next tick flips the caret, hidden then shown.
    root_.now += EditBox::kBlinkMs;
    root_.TickTree(0.03f);
    EXPECT_FALSE(box_->CaretShown());
    root_.now += EditBox::kBlinkMs;
    root_.TickTree(0.03f);
    EXPECT_TRUE(box_->CaretShown());
    root_.Frame(0xFF000000u);
    const int caret_x = 10 + box_->CaretX();
    // The shown caret is drawn white in the box's vertical middle at its column.
    EXPECT_EQ(root_.Pixel(caret_x, 10 + box_->Height() / 2), 0xFFFFFFu);
    box_->ClearHolder(Holder::Keyboard);
    // Once the keyboard holder is cleared, the next tick hides the caret.
    root_.TickTree(0.03f);
    EXPECT_FALSE(box_->CaretShown());
}

// ---------------------------------------------------------------- label

TEST(Label, MeasuresAlignsAndDraws) {
    PaintedRoot root(200, 60);
    ASSERT_TRUE(root.painter_ok);
    auto l = std::make_unique<Label>();
    l->Create("label", 1, 1, nullptr);
    Label* label = root.AddChild(std::move(l), 10, 10);
    const std::string text = Gbk("中文 ok");
    label->SetText(text);
    // In auto-size mode the label takes the measured text size, and a null text becomes empty.
    const TextSize size = root.painter.GetFont()->Measure(text);
    EXPECT_EQ(label->Width(), size.width);
    EXPECT_EQ(label->Height(), size.height);
    label->SetText(nullptr);
    EXPECT_EQ(label->GetText(), "");

    label->SetAutoSize(false);
    label->SetSize(120, 30);
    label->SetText(text);
    label->SetTextColor(0xFFFF0000u);
    label->SetAlignment(1, 1); // right, bottom
    root.Frame(0xFF000000u);
    // 1000 is beyond any pixel of the 200 x 60 root, so min finds the first red pixel; with no red
    // at all, the check against 40 fails.
    int red_left = 1000, red_top = 1000;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (root.Pixel(x, y) == 0xFF0000u) {
                red_left = std::min(red_left, x);
                red_top = std::min(red_top, y);
            }
        }
    }
    // Right and bottom alignment means no red pixel starts left of the label's right edge minus
    // the text width, or above its bottom minus the text height, and the text stays inside the
    // label's bottom edge at y 40.
    EXPECT_GE(red_left, 10 + 120 - size.width);
    EXPECT_GE(red_top, 10 + 30 - size.height);
    EXPECT_LT(red_top, 40);
}

} // namespace
} // namespace engine
