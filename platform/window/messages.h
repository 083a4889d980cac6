#pragma once

#include <cstdint>

// Message numbers, style bits and virtual key codes of the window layer. The numbers are
// the ones the rest of the system speaks (the engine's window procedure, the panels and the
// lobby compare against them), so they must not change.
namespace platform {

// Window life and state.
inline constexpr std::uint32_t kMessageCreate = 0x0001;
inline constexpr std::uint32_t kMessageDestroy = 0x0002;
inline constexpr std::uint32_t kMessageMove = 0x0003;
inline constexpr std::uint32_t kMessageSize = 0x0005;
inline constexpr std::uint32_t kMessageActivate = 0x0006;
inline constexpr std::uint32_t kMessageSetFocus = 0x0007;
inline constexpr std::uint32_t kMessageKillFocus = 0x0008;
inline constexpr std::uint32_t kMessageEnable = 0x000A;
inline constexpr std::uint32_t kMessagePaint = 0x000F;
inline constexpr std::uint32_t kMessageClose = 0x0010;
inline constexpr std::uint32_t kMessageQuit = 0x0012;
inline constexpr std::uint32_t kMessageEraseBackground = 0x0014;
inline constexpr std::uint32_t kMessageShowWindow = 0x0018;
inline constexpr std::uint32_t kMessageSetCursor = 0x0020;
inline constexpr std::uint32_t kMessageWindowPositionChanged = 0x0047;
inline constexpr std::uint32_t kMessageNotify = 0x004E;
inline constexpr std::uint32_t kMessageContextMenu = 0x007B;
inline constexpr std::uint32_t kMessageNonClientLeftButtonDown = 0x00A1;

// Keyboard. wParam is the virtual key code (key messages) or the character (character
// messages, GBK: a double-byte character arrives as two character messages, lead byte
// first); lParam bit 29 is set when Alt is held, bit 31 for key releases.
inline constexpr std::uint32_t kMessageKeyDown = 0x0100;
inline constexpr std::uint32_t kMessageKeyUp = 0x0101;
inline constexpr std::uint32_t kMessageChar = 0x0102;
inline constexpr std::uint32_t kMessageSystemKeyDown = 0x0104;
inline constexpr std::uint32_t kMessageSystemKeyUp = 0x0105;
inline constexpr std::uint32_t kMessageSystemChar = 0x0106;

// Input method: start and end of a composition, the composition changing (lParam holds
// kCompositionString and/or kCompositionResult), and each character of committed text.
inline constexpr std::uint32_t kMessageImeStartComposition = 0x010D;
inline constexpr std::uint32_t kMessageImeEndComposition = 0x010E;
inline constexpr std::uint32_t kMessageImeComposition = 0x010F;
inline constexpr std::uint32_t kMessageImeChar = 0x0286;
inline constexpr std::intptr_t kCompositionString = 0x0008;
inline constexpr std::intptr_t kCompositionResult = 0x0800;

inline constexpr std::uint32_t kMessageCommand = 0x0111;
inline constexpr std::uint32_t kMessageTimer = 0x0113;

// Mouse. lParam = y * 65536 + x in client coordinates (each a signed 16-bit value);
// wParam holds the kMouse* flags of the buttons and modifiers held. The wheel message has
// the signed delta (120 per notch, positive away from the user) in the high word of wParam
// and screen coordinates in lParam.
inline constexpr std::uint32_t kMessageMouseMove = 0x0200;
inline constexpr std::uint32_t kMessageLeftButtonDown = 0x0201;
inline constexpr std::uint32_t kMessageLeftButtonUp = 0x0202;
inline constexpr std::uint32_t kMessageLeftButtonDoubleClick = 0x0203;
inline constexpr std::uint32_t kMessageRightButtonDown = 0x0204;
inline constexpr std::uint32_t kMessageRightButtonUp = 0x0205;
inline constexpr std::uint32_t kMessageRightButtonDoubleClick = 0x0206;
inline constexpr std::uint32_t kMessageMiddleButtonDown = 0x0207;
inline constexpr std::uint32_t kMessageMiddleButtonUp = 0x0208;
inline constexpr std::uint32_t kMessageMiddleButtonDoubleClick = 0x0209;
inline constexpr std::uint32_t kMessageMouseWheel = 0x020A;
inline constexpr std::uint32_t kMessageParentNotify = 0x0210;
inline constexpr std::uint32_t kMessageCaptureChanged = 0x0215;
inline constexpr std::uint32_t kMessageMouseLeave = 0x02A3;
inline constexpr std::uint32_t kMessageHotKey = 0x0312;

inline constexpr std::uintptr_t kMouseLeftButton = 0x0001;
inline constexpr std::uintptr_t kMouseRightButton = 0x0002;
inline constexpr std::uintptr_t kMouseShift = 0x0004;
inline constexpr std::uintptr_t kMouseControl = 0x0008;
inline constexpr std::uintptr_t kMouseMiddleButton = 0x0010;
inline constexpr int kWheelDelta = 120;

// Application messages: the first number free for a program's own use.
inline constexpr std::uint32_t kMessageUser = 0x0400;
inline constexpr std::uint32_t kMessageApp = 0x8000;

// Size message kinds (wParam).
inline constexpr std::uintptr_t kSizeRestored = 0;
inline constexpr std::uintptr_t kSizeMinimised = 1;
inline constexpr std::uintptr_t kSizeMaximised = 2;

// Window position changed (lParam of kMessageWindowPositionChanged).
inline constexpr std::intptr_t kPositionShown = 0x0040;
inline constexpr std::intptr_t kPositionHidden = 0x0080;

// Style bits. The low nine bits are those the engine's window creation takes.
inline constexpr std::uint32_t kStylePopup = 0x001;
inline constexpr std::uint32_t kStyleChild = 0x002;
inline constexpr std::uint32_t kStyleThinBorder = 0x004;
inline constexpr std::uint32_t kStyleMinimised = 0x008;
inline constexpr std::uint32_t kStyleCaption = 0x010;
inline constexpr std::uint32_t kStyleSystemMenu = 0x020;
inline constexpr std::uint32_t kStyleMinimiseBox = 0x040;
inline constexpr std::uint32_t kStyleMaximiseBox = 0x080;
inline constexpr std::uint32_t kStyleVisible = 0x10000;
inline constexpr std::uint32_t kStyleDisabled = 0x20000;

// Virtual key codes (letters and digits are their upper-case ASCII codes).
inline constexpr std::uint32_t kKeyBack = 0x08;
inline constexpr std::uint32_t kKeyTab = 0x09;
inline constexpr std::uint32_t kKeyReturn = 0x0D;
inline constexpr std::uint32_t kKeyShift = 0x10;
inline constexpr std::uint32_t kKeyControl = 0x11;
inline constexpr std::uint32_t kKeyMenu = 0x12; // Alt
inline constexpr std::uint32_t kKeyPause = 0x13;
inline constexpr std::uint32_t kKeyCapital = 0x14;
inline constexpr std::uint32_t kKeyEscape = 0x1B;
inline constexpr std::uint32_t kKeySpace = 0x20;
inline constexpr std::uint32_t kKeyPrior = 0x21;
inline constexpr std::uint32_t kKeyNext = 0x22;
inline constexpr std::uint32_t kKeyEnd = 0x23;
inline constexpr std::uint32_t kKeyHome = 0x24;
inline constexpr std::uint32_t kKeyLeft = 0x25;
inline constexpr std::uint32_t kKeyUp = 0x26;
inline constexpr std::uint32_t kKeyRight = 0x27;
inline constexpr std::uint32_t kKeyDown = 0x28;
inline constexpr std::uint32_t kKeyInsert = 0x2D;
inline constexpr std::uint32_t kKeyDelete = 0x2E;
inline constexpr std::uint32_t kKeyNumpad0 = 0x60;
inline constexpr std::uint32_t kKeyMultiply = 0x6A;
inline constexpr std::uint32_t kKeyAdd = 0x6B;
inline constexpr std::uint32_t kKeySubtract = 0x6D;
inline constexpr std::uint32_t kKeyDecimal = 0x6E;
inline constexpr std::uint32_t kKeyDivide = 0x6F;
inline constexpr std::uint32_t kKeyF1 = 0x70;
inline constexpr std::uint32_t kKeyF4 = 0x73;
inline constexpr std::uint32_t kKeyF12 = 0x7B;

// Hot key modifiers.
inline constexpr std::uint32_t kModifierAlt = 0x1;
inline constexpr std::uint32_t kModifierControl = 0x2;
inline constexpr std::uint32_t kModifierShift = 0x4;

inline constexpr std::intptr_t MakeMouseParam(int x, int y) {
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                                      static_cast<std::uint32_t>(x & 0xFFFF));
}
inline constexpr int MouseX(std::intptr_t param) {
    return static_cast<std::int16_t>(param & 0xFFFF);
}
inline constexpr int MouseY(std::intptr_t param) {
    return static_cast<std::int16_t>((param >> 16) & 0xFFFF);
}
inline constexpr int WheelDelta(std::uintptr_t param) {
    return static_cast<std::int16_t>((param >> 16) & 0xFFFF);
}

} // namespace platform
