#pragma once

// A single-line GBK text box: caret, scrolling, a length limit, a password mode and
// input-method composition. Double-byte characters are moved over and removed whole.

#include "engine/ui/element.h"

#include <string>

namespace engine {

class Font;

inline constexpr int kNotifyEditFocus = 513; // wParam 1 gained / 0 lost the keyboard
inline constexpr int kNotifyEditEnter = 514; // wParam text length, lParam the text
inline constexpr int kNotifyEditTab = 515;
inline constexpr int kNotifyEditEscape = 516;

// Key codes the box reacts to (the window system's virtual key numbers).
inline constexpr unsigned kKeyPageUp = 0x21;
inline constexpr unsigned kKeyPageDown = 0x22;
inline constexpr unsigned kKeyEnd = 0x23;
inline constexpr unsigned kKeyHome = 0x24;
inline constexpr unsigned kKeyLeft = 0x25;
inline constexpr unsigned kKeyUp = 0x26;
inline constexpr unsigned kKeyRight = 0x27;
inline constexpr unsigned kKeyDown = 0x28;
inline constexpr unsigned kKeyDelete = 0x2E;

// Input-method messages the box handles.
inline constexpr std::uint32_t kImeStartComposition = 0x010D;
inline constexpr std::uint32_t kImeComposition = 0x010F;
inline constexpr std::uint32_t kImeChar = 0x0286;

class EditBox : public Element {
  public:
    static constexpr int kMaxLength = 1024;
    static constexpr std::uint32_t kBlinkMs = 500;

    // Below 1 becomes 1, above 1024 becomes 1024.
    void SetMaxLength(int length);
    int MaxLength() const { return max_length_; }
    void SetTextColor(std::uint32_t colour);
    void SetCaretColor(std::uint32_t colour);
    void SetFont(const Font* font);
    // 0 shows the text; any other character is shown once per byte instead.
    void SetPasswordChar(char c);
    char PasswordChar() const { return password_char_; }

    void Clear();
    void SetText(std::string_view text);
    // True when the text was inserted at the caret (every character accepted, and the
    // result within the length limit).
    bool InsertText(std::string_view text);
    const std::string& GetText() const { return text_; }
    const std::string& DisplayText() const { return display_; }
    // n characters; 0 means to the start / the end.
    void MoveCaretLeft(int n);
    void MoveCaretRight(int n);

    std::size_t InsertionPoint() const { return insertion_; }
    int CaretX() const { return caret_x_; }
    int TextOffsetX() const { return text_offset_x_; }
    bool CaretShown() const { return caret_shown_; }

    virtual bool CanAccept(unsigned character, bool double_byte);
    virtual void OnTextChanged();

    const ElementClassInfo& ClassInfo() const override;
    bool OnTick(float seconds) override;
    bool Draw(int x, int y, int width, int height) override;
    void OnSize(int width, int height) override;
    void OnHolderChange(Holder holder, bool gained) override;
    void OnLeftButton(int x, int y, MouseAction action) override;
    void OnKey(unsigned key, std::uint32_t data, bool down) override;
    void OnChar(unsigned code, std::uint32_t data) override;
    std::intptr_t OnImeMessage(std::uint32_t message, std::uintptr_t wparam,
                               std::intptr_t lparam) override;

  private:
    const Font* EffectiveFont();
    int TextWidth(std::string_view text);
    void UpdateLineHeight();
    void RebuildDisplay();
    std::string Filter(std::string_view text) const;
    void Backspace();
    void DeleteForward();
    void RestartBlink();

    std::string text_;
    std::string display_;
    int text_offset_x_ = 0;
    int text_offset_y_ = 0;
    int caret_x_ = 0;
    int caret_y_ = 0;
    std::size_t insertion_ = 0;
    int line_height_ = 11;
    char password_char_ = 0;
    int max_length_ = kMaxLength;
    std::uint32_t text_colour_ = 0xFFFFFFFFu;
    const Font* font_ = nullptr;
    std::uint32_t caret_colour_ = 0xFFFFFFFFu;
    bool caret_shown_ = false;
    std::uint32_t next_blink_ = 0;
};

} // namespace engine
