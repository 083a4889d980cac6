#pragma once

// The table password box ("UnlockBox"): opened for a seat of a locked table, it raises
// kNotifyTablePassword when confirmed; the room then reads the table, seat and text.

#include "room/controls/number_edit.h"

#include "engine/ui/ui_sliced_panel.h"

namespace room::dialogs {

inline constexpr int kNotifyTablePassword = 1043;

class TablePasswordBox : public engine::SlicedPanel {
  public:
    void Build();
    void Open(std::uint16_t table, std::uint8_t seat);
    std::uint16_t table() const { return table_; }
    std::uint8_t seat() const { return seat_; }
    const std::string& Password() const { return box_->GetText(); }
    controls::NumberEdit* Box() const { return box_; }
    engine::Element* OkButton() const { return ok_; }

    std::intptr_t OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                           std::intptr_t lparam) override;

  private:
    controls::NumberEdit* box_ = nullptr;
    engine::Element* ok_ = nullptr;
    std::uint16_t table_ = 0;
    std::uint8_t seat_ = 0;
};

} // namespace room::dialogs
