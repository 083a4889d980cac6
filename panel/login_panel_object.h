#pragma once

#include "panel/login_result_record.h"
#include "panel/login_status_record.h"
#include "panel/panel_object.h"

namespace panel {

// The login panel ("Ostrel"): the login dialog. It reports to the lobby with the
// LoginPanelEventKind events of panel_event.h.
class LoginPanelObject : public PanelObject {
  public:
    // 9: the login result, or null while there is none. The lobby copies the record.
    virtual const LoginResultRecord* LoginResult() = 0;
    // 10: the lobby's answer to an update check (kLoginUpdateCheck*): null lets the panel
    // go on with the login it was about to start; a record stops it and shows the record's
    // message in the status line.
    virtual std::int32_t ContinueLogin(const LoginStatusRecord* status) = 0;
    // 11: shows (non-zero) or hides (0) the login dialog; returns 1.
    virtual std::int32_t ShowLogin(std::int32_t flag, std::int32_t reserved) = 0;
    // 12: index 0 or 1 sets the address of one of the panel's two web views; other
    // indexes and empty addresses are refused (0).
    virtual std::int32_t SetPage(std::int32_t index, const char* address) = 0;
    // 13: index 0 or 1 shows an HTML text in that web view (not called by the lobby).
    virtual std::int32_t PageCommand(std::int32_t index, const char* html) = 0;
    // 14, 15: reserved, return 0.
    virtual std::int32_t Reserved14() = 0;
    virtual std::int32_t Reserved15() = 0;

  protected:
    ~LoginPanelObject() = default;
};

} // namespace panel
