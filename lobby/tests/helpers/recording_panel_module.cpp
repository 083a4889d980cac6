// A stand-in for the lobby's fixed panels: every call it gets is appended as one line to
// the file named by LOBBY_STUB_LOG, so a test can check what the lobby asked of it. Built
// once per variant (STUB_MESSAGE, STUB_LOGIN, STUB_GAMELIST, and two broken modules).
#include "panel/game_list_panel_object.h"
#include "panel/login_panel_object.h"
#include "panel/message_panel_object.h"
#include "panel/panel_module.h"
#include "platform/window/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kStubClass = "LobbyStubPanel";

// Opens, appends and closes the file for each line, so every line is on disk as soon as it is
// written. If LOBBY_STUB_LOG is unset or the file cannot be opened, nothing is written.
void Record(const std::string& line) {
    const char* path = std::getenv("LOBBY_STUB_LOG");
    if (path == nullptr) {
        return;
    }
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

// Null arguments print as (null), so every recorded line keeps all its fields.
std::string Text(const char* text) {
    return text ? text : "(null)";
}

// The common operations, recorded, over a plain child window.
template <class Kind> class StubPanel : public Kind {
  public:
    // kind_ ("message", "login" or "gamelist") prefixes every recorded line.
    explicit StubPanel(std::string kind) : kind_(std::move(kind)) {}
    // Lies after the kind's operations in the table, so it disturbs none of them.
    virtual ~StubPanel() = default;
    // Records before tearing down; the object deletes itself, so nothing may use it after Destroy.
    void Destroy() override {
        Record(kind_ + " Destroy");
        DestroyPanelWindow();
        delete this;
    }
    platform::WindowHandle CreatePanelWindow(const char* caption, platform::WindowHandle parent,
                                             std::intptr_t, const char* folder) override {
        // Every call is recorded, including repeated ones that create nothing.
        Record(kind_ + " CreatePanelWindow " + Text(caption) + " " + Text(folder));
        if (window_ != nullptr) {
            return nullptr;
        }
        // Registered on each creation; with the default procedure, the window handles no message
        // of its own.
        platform::RegisterWindowClass({kStubClass, &platform::DefaultWindowProcedure});
        platform::WindowCreation creation;
        creation.class_name = kStubClass;
        creation.title = Text(caption);
        creation.style = platform::kStyleChild;
        creation.rect = {0, 0, 10, 10};
        creation.parent = parent;
        window_ = platform::CreateWindow(creation);
        return window_;
    }
    platform::WindowHandle Window() override { return window_; }
    // Not recorded, so the "Destroy" line is the only trace of teardown; returns 0 when there is
    // no window.
    std::int32_t DestroyPanelWindow() override {
        if (window_ == nullptr) {
            return 0;
        }
        platform::DestroyWindow(window_);
        window_ = nullptr;
        return 1;
    }
    // Position and size are only recorded; the window keeps its fixed 10×10 rectangle.
    std::int32_t Move(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) override {
        Record(kind_ + " Move " + std::to_string(x) + " " + std::to_string(y) + " " +
               std::to_string(w) + " " + std::to_string(h));
        return 1;
    }
    std::int32_t Show(std::int32_t flag) override {
        Record(kind_ + " Show " + std::to_string(flag));
        return 1;
    }
    std::int32_t SetName(const char*) override { return 0; }
    const char* Name() override { return nullptr; }
    std::int32_t Reserved8() override { return 0; }

  protected:
    std::string kind_;
    platform::WindowHandle window_ = nullptr;
};

class StubMessagePanel final : public StubPanel<panel::MessagePanelObject> {
  public:
    StubMessagePanel() : StubPanel("message") {}
    std::int32_t ShowMessage(const char* text, std::int32_t, std::int32_t) override {
        Record(kind_ + " ShowMessage " + Text(text));
        return 1;
    }
    std::int32_t ShowPageMessage(const char* html, std::int32_t, std::int32_t) override {
        Record(kind_ + " ShowPageMessage " + Text(html));
        return 1;
    }
};

class StubLoginPanel final : public StubPanel<panel::LoginPanelObject> {
  public:
    // Fields that the lobby reads through LoginResult; record_ starts zeroed, so the copied
    // strings stay terminated.
    StubLoginPanel() : StubPanel("login") {
        record_.N1 = 700001;
        std::strcpy(record_.T1, "huiyuan");
        std::strcpy(record_.T4, "nick");
        record_.N14 = 3;
    }
    const panel::LoginResultRecord* LoginResult() override {
        Record(kind_ + " LoginResult");
        return &record_;
    }
    std::int32_t ContinueLogin(const panel::LoginStatusRecord* status) override {
        // A non-null status logs its message text, and a null one logs (null).
        Record(kind_ + " ContinueLogin " + (status ? std::string(status->message) : "(null)"));
        return 1;
    }
    std::int32_t ShowLogin(std::int32_t flag, std::int32_t) override {
        Record(kind_ + " ShowLogin " + std::to_string(flag));
        return 1;
    }
    std::int32_t SetPage(std::int32_t index, const char* address) override {
        Record(kind_ + " SetPage " + std::to_string(index) + " " + Text(address));
        // Succeeds only for page indexes 0 and 1; any other index is recorded and refused.
        return index == 0 || index == 1;
    }
    std::int32_t PageCommand(std::int32_t, const char*) override { return 0; }
    std::int32_t Reserved14() override { return 0; }
    std::int32_t Reserved15() override { return 0; }

  private:
    panel::LoginResultRecord record_{};
};

class StubGameListPanel final : public StubPanel<panel::GameListPanelObject> {
  public:
    StubGameListPanel() : StubPanel("gamelist") {}
    // Logs only the part after the last '/', so the line does not depend on the directory. Indexes
    // count up from 0 in call order, shared with AddIcon.
    std::int32_t AddBitmap(const char* path, std::int32_t flag) override {
        const char* name = std::strrchr(path, '/');
        Record(kind_ + " AddBitmap " + Text(name ? name + 1 : path) + " " + std::to_string(flag));
        return images_++;
    }
    std::int32_t AddIcon(platform::IconHandle) override { return images_++; }
    panel::TreeItem InsertItem(const char* text, panel::TreeItem parent, std::int32_t image,
                               std::int32_t) override {
        Record(kind_ + " InsertItem " + Text(text) + " " + std::to_string(parent) + " " +
               std::to_string(image));
        // Item handles count from 1 in insertion order, so the first item gets 1.
        return ++items_;
    }
    std::int32_t SetItemData(panel::TreeItem, std::uint32_t) override { return 1; }
    std::uint32_t ItemData(panel::TreeItem) override { return 0; }
    std::int32_t SetItemText(panel::TreeItem item, const char* text) override {
        Record(kind_ + " SetItemText " + std::to_string(item) + " " + Text(text));
        return 1;
    }
    const char* ItemText(panel::TreeItem) override { return ""; }
    std::int32_t SetItemImages(panel::TreeItem, std::int32_t, std::int32_t) override { return 1; }
    // Reports no images: both outputs become -1 and the call returns 0.
    std::int32_t ItemImages(panel::TreeItem, std::int32_t* a, std::int32_t* b) override {
        *a = *b = -1;
        return 0;
    }
    std::int32_t DeleteItem(panel::TreeItem) override { return 1; }
    std::int32_t DeleteAllItems() override {
        Record(kind_ + " DeleteAllItems");
        return 1;
    }
    std::int32_t Expand(panel::TreeItem, std::int32_t) override { return 1; }
    std::int32_t Reserved21(std::int32_t, std::int32_t, std::int32_t) override { return 0; }
    std::int32_t Reserved22(std::int32_t) override { return 0; }

  private:
    std::int32_t images_ = 0;
    panel::TreeItem items_ = 0;
};

} // namespace

// Built with STUB_INIT_REFUSED, the module records a refusal and returns 0 instead of 1.
PANEL_MODULE_EXPORT std::int32_t PanelModelInit() {
#if defined(STUB_INIT_REFUSED)
    Record("module Init refused");
    return 0;
#else
    Record("module Init");
    return 1;
#endif
}

// The panel class is fixed at build time: login, game list, or message by default.
PANEL_MODULE_EXPORT panel::PanelObject* PanelInterfaceCreate() {
#if defined(STUB_LOGIN)
    return new StubLoginPanel();
#elif defined(STUB_GAMELIST)
    return new StubGameListPanel();
#else
    return new StubMessagePanel();
#endif
}

#if !defined(STUB_MISSING_EXPORT)
// Left out of builds with STUB_MISSING_EXPORT, so that module lacks this export.
PANEL_MODULE_EXPORT std::int32_t PanelModelExit() {
    Record("module Exit");
    return 1;
}
#endif
