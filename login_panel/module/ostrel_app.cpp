/*
 * Loads the login dialog's skin resources once and builds a LoginDialog on each root window the
 * engine creates, from the request the panel set beforehand. LoadDialogResources switches the
 * resource folder to its RES subfolder only for the length of the load. It prefers the resource
 * pack and falls back to the loose description file. CreateInterface copies the lobby handle,
 * folder, link library and report slot from that request, so SetRequest must come before the root
 * window is made.
 */
#include "login_panel/module/ostrel_app.h"

#include "engine/files/resource_files.h"
#include "engine/log/engine_log.h"
#include "engine/resources/resource_manager.h"
#include "engine/window_host/root_window.h"
#include "login_panel/module/login_dialog.h"
#include "platform/text/code_page.h"

#include <optional>

namespace ostrel {
namespace {

constexpr const char* kPack = "ResOstrel.dat";
constexpr const char* kDescription = "ResOstrel.xml";

// Restores the resource folder when the loading ends, however it ends.
class ResourceFolderScope {
  public:
    // The current folder is saved before the switch, so the destructor restores it even when
    // loading returns early.
    explicit ResourceFolderScope(const std::string& folder)
        : previous_(engine::GetResourceDirectory()) {
        engine::SetResourceDirectory(folder.c_str());
    }
    ~ResourceFolderScope() { engine::SetResourceDirectory(previous_.c_str()); }
    ResourceFolderScope(const ResourceFolderScope&) = delete;
    ResourceFolderScope& operator=(const ResourceFolderScope&) = delete;

  private:
    std::string previous_;
};

} // namespace

bool OstrelApp::LoadDialogResources() {
    // For a resource directory "C:/game/", the load runs with "C:/game/RES/" and the directory is
    // "C:/game/" again afterwards.
    ResourceFolderScope scope(engine::GetResourceDirectory() + "RES/");
    std::optional<std::string> description;
    // With the pack attached, the description must come from the pack; a failed read detaches it
    // again. Without the pack, the loose file is read instead.
    if (engine::AttachPack(kPack)) {
        description = engine::ReadFromPacks(kDescription);
        if (!description) {
            engine::LogPrintf(0, "Loading resources %s failure!", kPack);
            engine::DetachPack(kPack);
            return false;
        }
    } else {
        description = engine::ReadResourceFile(kDescription, true);
        if (!description) {
            engine::LogPrintf(0, "Loading resources configuration %s failure!", kDescription);
            return false;
        }
    }
    // Any nonzero result from the list load counts as loaded.
    bool loaded = engine::LoadResourceList(description->data(), description->size(), nullptr, false,
                                           engine::kDuplicatesAbort) != 0;
    if (!loaded) {
        engine::LogPrintf(0, "Loading resources data failure!");
    }
    return loaded;
}

int OstrelApp::CreateInterface(engine::RootWindow* root) {
    // The flag is set only after a successful load, so a failed load is tried again on the next
    // root window.
    if (!resources_loaded_) {
        if (!LoadDialogResources()) {
            return 0;
        }
        resources_loaded_ = true;
    }
    engine::LogPrintf(0, platform::Utf8ToGbk("准备创建 %s 框架").c_str(), "MainFrame");
    auto dialog = std::make_unique<LoginDialog>();
    if (!dialog->CreateFromTexture("MainFrame", "Default.DlgLogin", 0, 0, 0, 0, nullptr)) {
        return 0;
    }
    // The root takes ownership, and raw stays valid while the dialog is in its tree; CreateDialog
    // needs the element already added at (0, 0).
    LoginDialog* raw = root->AddChild(std::move(dialog), 0, 0);
    LoginDialog::Setup setup{request_.lobby, request_.folder, request_.links};
    if (!raw || !raw->CreateDialog(*root, setup)) {
        return 0;
    }
    // The report slot is written only on success, so the panel sees a null dialog whenever
    // building failed.
    if (request_.made) {
        *request_.made = raw;
    }
    return 1;
}

int OstrelApp::CanClose(engine::RootWindow* root) {
    for (const auto& child : root->Children()) {
        if (auto* dialog = dynamic_cast<LoginDialog*>(child.get())) {
            dialog->CloseByUser();
        }
    }
    // Each login dialog has handled the request as its close button, and the 0 leaves the window
    // open for the lobby to decide.
    return 0;
}

} // namespace ostrel
