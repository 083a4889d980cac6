#pragma once

#include "engine/ui/element.h"
#include "engine/ui/ui_sliced_panel.h"
#include "lobby/frame/outlined_text.h"
#include "panel/login_result_record.h"

namespace lobby {

// The user bar at the top of the left column ("用户信息栏", "Default.UserBarBack"): the
// face, the nickname, the user number and the member line. It says "尚未登录" until a login
// result is shown.
class UserBar {
  public:
    static constexpr int kHeight = 91;

    bool Build(engine::Element& parent, int width, engine::Element* listener);
    void Show(const panel::LoginResultRecord& login);

  private:
    OutlinedText* AddText(const char* name, int x, int y, engine::Element* listener);

    engine::SlicedPanel* bar_ = nullptr;
    engine::Element* face_ = nullptr;
    OutlinedText* nickname_ = nullptr;
    OutlinedText* user_number_ = nullptr;
    OutlinedText* member_ = nullptr;
};

} // namespace lobby
