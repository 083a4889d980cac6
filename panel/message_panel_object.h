#pragma once

#include "panel/panel_object.h"

namespace panel {

// The message panel ("Peltic"): shows the lobby's messages to the user. Operation 5 (Show)
// with 0 or 1 hides or shows it.
class MessagePanelObject : public PanelObject {
  public:
    // 9: a plain GBK text; the panel shows it as text, never as markup.
    virtual std::int32_t ShowMessage(const char* text, std::int32_t reserved1,
                                     std::int32_t reserved2) = 0;
    // 10: an HTML fragment made by the lobby from its own templates.
    virtual std::int32_t ShowPageMessage(const char* html, std::int32_t reserved1,
                                         std::int32_t reserved2) = 0;

  protected:
    ~MessagePanelObject() = default;
};

} // namespace panel
