/*
 * A single-line text box holding double-byte text, measured a character at a time by
 * platform::GbkCharLength. text_ holds the bytes, and display_ is what is drawn: the same text, or
 * one mask character per byte. insertion_ is a byte index into both, caret_x_ is the caret's pixel
 * position inside the box, and text_offset_x_ scrolls the text left once the caret reaches the
 * right edge. The box takes the keyboard when it gains focus or is pressed. Keys move the caret,
 * characters are inserted, and control characters notify the listener. Ticks blink the caret, and
 * Draw paints the text with the caret over it.
 */
#include "engine/ui/ui_edit_box.h"

#include "engine/graphics/glyph_font.h"
#include "engine/graphics/painter.h"
#include "engine/ui/element_root.h"
#include "engine/ui/ui_text.h"
#include "platform/text/code_page.h"

#include <algorithm>

namespace engine {

namespace {

const ElementClassInfo kEditBoxClass{"uiEditCtrl", nullptr};

bool IsPrintableAscii(unsigned char c) {
    return c >= 0x20 && c <= 0x7E;
}

} // namespace

const ElementClassInfo& EditBox::ClassInfo() const {
    return kEditBoxClass;
}

// ---------------------------------------------------------------- settings

void EditBox::SetMaxLength(int length) {
    // Clamped to at least 1 and at most kMaxLength.
    max_length_ = std::clamp(length, 1, kMaxLength);
}

void EditBox::SetTextColor(std::uint32_t colour) {
    text_colour_ = colour;
    InvalidateArea();
}

void EditBox::SetCaretColor(std::uint32_t colour) {
    caret_colour_ = colour;
    InvalidateArea();
}

void EditBox::SetFont(const Font* font) {
    font_ = font;
    UpdateLineHeight();
    InvalidateArea();
}

void EditBox::SetPasswordChar(char c) {
    password_char_ = c;
    RebuildDisplay();
}

// The first call without a font adopts the painter's font and caches it in font_, so later calls
// skip the painter.
const Font* EditBox::EffectiveFont() {
    if (!font_) {
        if (const Painter* painter = GetPainter()) {
            font_ = painter->GetFont();
            UpdateLineHeight();
        }
    }
    return font_;
}

void EditBox::UpdateLineHeight() {
    if (font_) {
        // With a 20-pixel box and a 14-pixel font, the line height is 13 and both offsets are (20
        // - 13 - 1) / 2 = 3.
        line_height_ = std::min(font_->Height() - 1, Height() - 1);
    }
    // The text sits in the middle of the box.
    text_offset_y_ = caret_y_ = std::max(0, (Height() - line_height_ - 1) / 2);
}

void EditBox::OnSize(int width, int height) {
    UpdateLineHeight();
    Element::OnSize(width, height);
}

int EditBox::TextWidth(std::string_view text) {
    const Font* font = EffectiveFont();
    // Without any font, each byte is counted as 6 pixels.
    return font ? font->Measure(text).width : static_cast<int>(text.size()) * 6;
}

// ---------------------------------------------------------------- text

void EditBox::RebuildDisplay() {
    // Masking one character per byte keeps display_ byte-aligned with text_, so the substr calls
    // indexed by insertion_ work on both strings.
    display_ = password_char_ ? std::string(text_.size(), password_char_) : text_;
    InvalidateArea();
}

void EditBox::Clear() {
    text_.clear();
    display_.clear();
    insertion_ = 0;
    caret_x_ = 0;
    text_offset_x_ = 0;
    InvalidateArea();
}

void EditBox::SetText(std::string_view text) {
    // The copy is taken before Clear, because the view may point into text_.
    const std::string copy(text); // the text may be this box's own
    Clear();
    InsertText(copy);
}

std::string EditBox::Filter(std::string_view text) const {
    std::string kept;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = platform::GbkCharLength(text, at);
        const auto first = static_cast<unsigned char>(text[at]);
        // A password keeps printable ASCII only, dropping whole characters: a lone trail
        // byte of a double-byte character would otherwise stay behind.
        const bool keep = password_char_ ? (length == 1 && IsPrintableAscii(first))
                                         : !(length == 1 && first < 0x20);
        if (keep) {
            kept.append(text.substr(at, length));
        }
        at += length;
    }
    return kept;
}

bool EditBox::InsertText(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = platform::GbkCharLength(text, at);
        const auto first = static_cast<unsigned char>(text[at]);
        // A double-byte character's code is lead * 256 + trail; bytes 0x81 0x40 give 0x8140.
        const unsigned code =
            length == 2 ? first * 256u + static_cast<unsigned char>(text[at + 1]) : first;
        // One rejected character rejects the whole text, and nothing is inserted.
        if (!CanAccept(code, length == 2)) {
            return false;
        }
        at += length;
    }
    // Called for its effect: the font and line height are set before any measuring.
    EffectiveFont();
    const std::string kept = Filter(text);
    // The limit counts bytes. With a maximum of 10, adding 3 bytes to 8 is refused outright rather
    // than cut.
    if (text_.size() + kept.size() > static_cast<std::size_t>(max_length_)) {
        return false;
    }
    if (kept.empty()) {
        return true;
    }
    text_.insert(insertion_, kept);
    RebuildDisplay();
    // Advancing by the number of characters inserted leaves insertion_ just after the new text.
    MoveCaretRight(static_cast<int>(GbkCharCount(kept)));
    OnTextChanged();
    return true;
}

// ---------------------------------------------------------------- caret

void EditBox::MoveCaretRight(int n) {
    // n <= 0 jumps to the end. The caret grows by the width of the text passed over, and any
    // overshoot scrolls the text. In a 100-pixel box the right edge is 99, so caret 95 plus 10
    // pixels gives offset -6 and caret 99.
    const std::size_t target = n <= 0 ? text_.size() : GbkAdvance(text_, insertion_, n);
    caret_x_ += TextWidth(std::string_view(display_).substr(insertion_, target - insertion_));
    insertion_ = target;
    const int right_edge = std::max(0, Width() - 1);
    if (caret_x_ > right_edge) {
        text_offset_x_ -= caret_x_ - right_edge;
        caret_x_ = right_edge;
    }
    RestartBlink();
    InvalidateArea();
}

void EditBox::MoveCaretLeft(int n) {
    std::size_t target = insertion_;
    if (n <= 0) {
        target = 0;
    } else {
        // Stepping back one character at a time keeps a double-byte character from being split.
        for (int i = 0; i < n && target > 0; ++i) {
            target = GbkPreviousCharStart(text_, target);
        }
    }
    caret_x_ -= TextWidth(std::string_view(display_).substr(target, insertion_ - target));
    insertion_ = target;
    if (caret_x_ < 0) {
        text_offset_x_ -= caret_x_;
        caret_x_ = 0;
    }
    if (insertion_ == 0) {
        // Nothing lies left of the start: whatever rounding scrolling left behind goes.
        caret_x_ = 0;
        text_offset_x_ = 0;
    }
    RestartBlink();
    InvalidateArea();
}

void EditBox::Backspace() {
    if (insertion_ == 0) {
        return;
    }
    const std::size_t end = insertion_;
    // The caret moves first, while the deleted character is still in display_ and can be measured.
    MoveCaretLeft(1);
    text_.erase(insertion_, end - insertion_);
    RebuildDisplay();
    // When the caret sits at the left edge with text hidden to its left, moving two characters
    // left and back scrolls some of that text into view.
    if (caret_x_ == 0 && insertion_ > 0) {
        MoveCaretLeft(2);
        MoveCaretRight(2);
    }
    OnTextChanged();
}

void EditBox::DeleteForward() {
    if (insertion_ >= text_.size()) {
        return;
    }
    text_.erase(insertion_, platform::GbkCharLength(text_, insertion_));
    RebuildDisplay();
    // At the right edge, moving two right and back re-runs the scrolling after the text shrank.
    if (caret_x_ >= Width() - 1) {
        MoveCaretRight(2);
        MoveCaretLeft(2);
    }
    OnTextChanged();
}

// ---------------------------------------------------------------- input

bool EditBox::CanAccept(unsigned character, bool double_byte) {
    return true;
}

void EditBox::OnTextChanged() {}

void EditBox::RestartBlink() {
    caret_shown_ = true;
    next_blink_ = NowMilliseconds() + kBlinkMs;
}

void EditBox::OnHolderChange(Holder holder, bool gained) {
    if (holder == Holder::Focus) {
        if (gained) {
            // Gaining focus claims the keyboard; losing focus releases it only if this box holds
            // it.
            SetHolder(Holder::Keyboard);
        } else if (IsHolder(Holder::Keyboard)) {
            ClearHolder(Holder::Keyboard);
        }
    } else if (holder == Holder::Keyboard) {
        if (gained) {
            RestartBlink();
        } else {
            caret_shown_ = false;
        }
        InvalidateArea();
        // wParam is 1 when the keyboard was gained and 0 when it was lost.
        Notify(kNotifyEditFocus, gained ? 1 : 0, 0);
    }
}

void EditBox::OnLeftButton(int x, int y, MouseAction action) {
    // A press puts the box in charge of the keyboard, as a text box is expected to.
    if (action == MouseAction::Down && !IsHolder(Holder::Keyboard)) {
        SetHolder(Holder::Keyboard);
    }
    Element::OnLeftButton(x, y, action);
}

void EditBox::OnKey(unsigned key, std::uint32_t data, bool down) {
    if (!down) {
        return;
    }
    switch (key) {
    case kKeyHome:
    case kKeyPageUp:
        // Home and PageUp go to the start; End and PageDown go to the end.
        MoveCaretLeft(0);
        break;
    case kKeyEnd:
    case kKeyPageDown:
        MoveCaretRight(0);
        break;
    case kKeyLeft:
    case kKeyUp:
        MoveCaretLeft(1);
        break;
    case kKeyRight:
    case kKeyDown:
        MoveCaretRight(1);
        break;
    case kKeyDelete:
        DeleteForward();
        break;
    default:
        break;
    }
}

void EditBox::OnChar(unsigned code, std::uint32_t data) {
    switch (code) {
    case 8:
        Backspace();
        return;
    case 9:
        Notify(kNotifyEditTab, 0, 0);
        return;
    case 13:
        // wParam is the byte length, and lParam points into text_, which stays valid only until
        // the text next changes.
        Notify(kNotifyEditEnter, text_.size(), reinterpret_cast<std::intptr_t>(text_.c_str()));
        return;
    case 27:
        Notify(kNotifyEditEscape, 0, 0);
        return;
    default:
        break;
    }
    std::string character;
    // Codes above 127 are split into lead and trail bytes: 0x8140 gives 0x81 then 0x40.
    if (code > 127) {
        character.push_back(static_cast<char>((code >> 8) & 0xff));
        character.push_back(static_cast<char>(code & 0xff));
    } else {
        character.push_back(static_cast<char>(code));
    }
    InsertText(character);
}

std::intptr_t EditBox::OnImeMessage(std::uint32_t message, std::uintptr_t wparam,
                                    std::intptr_t lparam) {
    if (message == kImeChar) {
        // Only the low 16 bits of wparam carry the character.
        OnChar(static_cast<unsigned>(wparam & 0xffff), static_cast<std::uint32_t>(lparam));
        return 0;
    }
    if ((message == kImeStartComposition || message == kImeComposition) && GetRoot()) {
        // The composition window is placed at the caret's absolute position.
        GetRoot()->PlaceComposition(AbsoluteX() + caret_x_, AbsoluteY() + caret_y_,
                                    EffectiveFont());
    }
    return 0;
}

// ---------------------------------------------------------------- ticking and drawing

bool EditBox::OnTick(float seconds) {
    if (IsHolder(Holder::Keyboard)) {
        const std::uint32_t now = NowMilliseconds();
        // The signed difference survives clock wraparound. With next at 0xFFFFFFF0 and now at
        // 0x10, the difference is 0x20 and the caret blinks.
        if (static_cast<std::int32_t>(now - next_blink_) >= 0) {
            caret_shown_ = !caret_shown_;
            next_blink_ = now + kBlinkMs;
            InvalidateArea();
        }
    } else if (caret_shown_) {
        // Without the keyboard the caret is hidden, and it is redrawn once.
        caret_shown_ = false;
        InvalidateArea();
    }
    return Element::OnTick(seconds);
}

bool EditBox::Draw(int x, int y, int width, int height) {
    // The element's own picture is drawn first, and the text and caret are painted over it.
    Element::Draw(x, y, width, height);
    Painter* painter = GetPainter();
    if (!painter) {
        return true;
    }
    const Font* font = EffectiveFont();
    const Rect clip{x, y, width, height};
    if (!display_.empty()) {
        const Font* previous = painter->SetFont(font);
        // A negative text_offset_x_ shifts the text left, and the clip hides whatever falls
        // outside the box.
        painter->DrawText(&clip, x + text_offset_x_, y + text_offset_y_, text_colour_, display_);
        painter->SetFont(previous);
    }
    if (caret_shown_ && IsHolder(Holder::Keyboard)) {
        painter->DrawLine(&clip, x + caret_x_, y + caret_y_, x + caret_x_,
                          y + caret_y_ + line_height_, caret_colour_);
    }
    return true;
}

} // namespace engine
