/*
 * Shows lobby messages in a fixed 398 by 169 popup window whose content is a web view.
 * CreatePanelWindow makes the window and stores the object in the window's user data, which the
 * static Procedure reads to reach it. ShowMessage and ShowPageMessage both turn their text into a
 * page and pass it to ShowPage, which makes the view on first use and shows the window. Closing
 * only hides the window and notifies the owner, while Destroy deletes the object, whose destructor
 * tears the window down.
 */
#include "message_panel/message_box_panel.h"

#include "message_panel/message_page.h"
#include "panel/panel_event.h"
#include "panel/send_panel_event.h"

#include <cstring>

namespace message_panel {

MessageBoxPanel::~MessageBoxPanel() {
    DestroyPanelWindow();
}

// The object must have been made with new and cannot be used after this call.
void MessageBoxPanel::Destroy() {
    delete this;
}

platform::WindowHandle MessageBoxPanel::CreatePanelWindow(const char* caption,
                                                          platform::WindowHandle parent,
                                                          std::intptr_t, const char*) {
    // A second call returns null and leaves the existing window alone.
    if (window_ != nullptr) {
        return nullptr;
    }
    platform::RegisterWindowClass({kWindowClass, &MessageBoxPanel::Procedure});
    platform::WindowCreation creation;
    creation.class_name = kWindowClass;
    creation.title = caption ? caption : "";
    creation.style = platform::kStylePopup | platform::kStyleCaption | platform::kStyleSystemMenu;
    creation.rect = {0, 0, 398, 169};
    creation.parent = parent;
    window_ = platform::CreateWindow(creation);
    if (window_ == nullptr) {
        return nullptr;
    }
    // The owner is kept only once the window exists; it receives the hide event.
    owner_ = parent;
    // This is set after creation, so messages sent while the window is being made find no object
    // and go to the default procedure.
    platform::SetWindowUserData(window_, this);
    return window_;
}

std::int32_t MessageBoxPanel::DestroyPanelWindow() {
    if (window_ == nullptr) {
        return 0;
    }
    // The view goes before the window it lives in, and the user data is cleared first so that
    // messages sent during destruction no longer reach the object.
    view_.reset();
    platform::SetWindowUserData(window_, nullptr);
    platform::DestroyWindow(window_);
    window_ = nullptr;
    return 1;
}

std::int32_t MessageBoxPanel::Move(std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::int32_t height) {
    if (window_ == nullptr) {
        return 0;
    }
    // Width and height become a right and bottom edge; the view fills the client area from its
    // origin.
    platform::MoveWindow(window_, {x, y, x + width, y + height});
    if (view_) {
        view_->Move(0, 0, width, height);
    }
    return 1;
}

std::int32_t MessageBoxPanel::Show(std::int32_t flag) {
    if (window_ == nullptr) {
        return 0;
    }
    // Hiding reports whether ShowWindow succeeded; showing also brings the window forward and
    // always reports 1.
    if (flag == 0) {
        return platform::ShowWindow(window_, platform::ShowMode::Hide) ? 1 : 0;
    }
    platform::ShowWindow(window_, platform::ShowMode::Show);
    platform::SetForegroundWindow(window_);
    return 1;
}

std::int32_t MessageBoxPanel::SetName(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        return 0;
    }
    // Zeroing first and copying at most one byte less than the buffer keeps the name terminated; a
    // longer name is cut.
    std::memset(name_, 0, sizeof name_);
    std::strncpy(name_, name, sizeof name_ - 1);
    return 1;
}

std::int32_t MessageBoxPanel::ShowMessage(const char* text, std::int32_t, std::int32_t) {
    // The two trailing arguments are ignored; a null text shows an empty message.
    ShowPage(MessagePage(PlainMessageBody(text ? text : "")));
    return 1;
}

std::int32_t MessageBoxPanel::ShowPageMessage(const char* html, std::int32_t, std::int32_t) {
    ShowPage(MessagePage(html ? html : ""));
    return 1;
}

void MessageBoxPanel::ShowPage(std::string page) {
    page_ = std::move(page);
    // The browser is made with the first message and the page handed over as an address,
    // which loads without holding up the caller (the lobby shows messages while starting).
    // Headless windows have no browser; the page is kept all the same.
    if (!view_ && window_ && platform::CurrentBackend() == platform::Backend::Gtk) {
        view_ = engine::WebView::CreateWebView();
        if (view_->CreateDeferred(window_, nullptr) == 0) {
            // With view_ left empty, the next message tries to make the browser again.
            view_.reset(); // the page is still kept
        } else {
            view_->SetFeature(engine::kWebFeatureSilent, 1);
            const platform::Rect client = platform::ClientRect(window_);
            view_->Move(0, 0, client.Width(), client.Height());
        }
    }
    if (view_) {
        view_->Navigate(PageAddress(page_));
    }
    // Without a window this does nothing and returns 0.
    Show(1);
}

void MessageBoxPanel::CloseByUser() {
    Show(0);
    // The window is hidden, not destroyed, so later messages reuse it.
    panel::SendPanelEvent(owner_, window_, panel::kMessagePanelHide);
}

platform::MessageResult MessageBoxPanel::Procedure(platform::WindowHandle window,
                                                   std::uint32_t message, std::uintptr_t wparam,
                                                   std::intptr_t lparam) {
    // This is null before CreatePanelWindow sets the user data and after DestroyPanelWindow clears
    // it; such messages go straight to the default procedure.
    auto* self = static_cast<MessageBoxPanel*>(platform::WindowUserData(window));
    if (self != nullptr) {
        // Both the application close request and the system close hide the window and return
        // without calling the default procedure.
        if ((message == platform::kMessageApp && wparam == kAppClose) ||
            message == platform::kMessageClose) {
            self->CloseByUser();
            return 0;
        }
        if (message == platform::kMessageSize && self->view_) {
            const platform::Rect client = platform::ClientRect(window);
            // The view is resized to the new client area, and the message still goes on to the
            // default procedure.
            self->view_->Move(0, 0, client.Width(), client.Height());
        }
    }
    return platform::DefaultWindowProcedure(window, message, wparam, lparam);
}

} // namespace message_panel
