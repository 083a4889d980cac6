#pragma once

// The chat input bar under the history: the speaker button, the channel button (room or
// whole server), the edit box and the send button. Send or Enter raises 514 (length,
// text) with the text cut to what one chat message carries; the box is emptied whatever
// the room makes of it.

#include "engine/ui/ui_sliced_panel.h"

#include <cstdint>
#include <string>

namespace engine {
class EditBox;
}

namespace room::elements {

class CaptionButton;

inline constexpr int kEventChatSend = 514;
inline constexpr int kEventSpeaker = 1037;
// The longest chat text the room sends: the short form of the chat message.
inline constexpr int kLongestChatText = 244;

class ChatBar : public engine::SlicedPanel {
  public:
    static constexpr int kHeight = 38;

    std::uint8_t Channel() const { return channel_; }
    // Whether Shift was down when the text was sent (the console's way in).
    bool ShiftDown() const { return shift_down_; }
    engine::ElementPoint EditCentre() const;
    engine::ElementPoint SendCentre() const;
    engine::ElementPoint SpeakerCentre() const;

    bool OnCreate(int width, int height, const engine::CreationRecord& record) override;
    void OnSize(int width, int height) override;
    std::intptr_t OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                           std::intptr_t lparam) override;

    class Edit; // the edit box that also follows the Shift key

  private:
    void Layout();
    void Send();
    void ToggleChannel();

    CaptionButton* speaker_ = nullptr;
    CaptionButton* channel_button_ = nullptr;
    CaptionButton* send_ = nullptr;
    Edit* edit_ = nullptr;
    std::uint8_t channel_ = 2; // room
    bool shift_down_ = false;
};

} // namespace room::elements
