/*
 * Implements the engine's application hooks for the room module. LoadResources attaches the pack
 * and registers its resource list once, with the resource folder switched to RES/ only while it
 * does so, and then adds any built-in picture the list lacks. CreateInterface calls LoadResources,
 * builds a RoomFrame from the set-up that PrepareFrame stored, and sizes it to the root window.
 * FrameOf finds a window's frame as the first RoomFrame child of its root window.
 */
#include "room/module/room_app.h"

#include "engine/files/resource_files.h"
#include "engine/log/engine_log.h"
#include "engine/resources/resource_manager.h"
#include "engine/window_host/root_window.h"

#include <optional>

namespace room::module {

// Each entry gives a texture name, the module resource number added under type "PNG", and a
// resource name that only appears in the failure log.
const BuiltInPicture kBuiltInPictures[13] = {
    {"Zarnet.RoomBack", 103, "IDR_PNG_VIS02_BACK"},
    {"Zarnet.CaseBack", 104, "IDR_PNG_VIS02_CASE"},
    {"Zarnet.DeskBack", 105, "IDR_PNG_VIS02_DESK"},
    {"Zarnet.PlayBack", 106, "IDR_PNG_VIS02_PLAY"},
    {"Zarnet.LockBack", 117, "IDR_PNG_VIS02_LOCK"},
    {"Zarnet.SeatBack", 107, "IDR_PNG_VIS02_SEAT"},
    {"Zarnet.IdleBack", 120, "IDR_PNG_VIS02_IDLE"},
    {"Zarnet.LookBack", 121, "IDR_PNG_VIS02_LOOK"},
    {"Zarnet.WaitBack", 115, "IDR_PNG_VIS02_WAIT"},
    {"Zarnet.ReadyBack", 116, "IDR_PNG_VIS02_READY"},
    {"Zarnet.Friend", 122, "IDR_PNG_VIS02_FRIEND"},
    {"Zarnet.BlackList", 123, "IDR_PNG_VIS02_BLACKLIST"},
    {"Zarnet.Items", 124, "IDR_PNG_VIS02_ITEMS"},
};

int RoomApp::LoadResources() {
    // The engine asks at its start, before any window has named the program folder; the
    // room's resources are loaded when its first window is made.
    if (resources_loaded_ || next_.program_folder.empty()) {
        // Always returns 1, whether loading was skipped, failed or succeeded; failures only show
        // in the log.
        return 1;
    }
    // Set before any work, so a failed load is never tried again.
    resources_loaded_ = true;
    // While loading, the resource folder is "RES/" under the program folder.
    const std::string folder = engine::GetResourceDirectory();
    engine::SetResourceDirectory((folder + "RES/").c_str());
    std::optional<std::string> description;
    if (engine::AttachPack("ResZarnet.dat")) {
        description = engine::ReadFromPacks("ResZarnet.xml");
        if (!description) {
            engine::LogPrintf(0, "Loading resources configuration %s failure!", "ResZarnet.xml");
        }
    } else {
        engine::LogPrintf(0, "Loading resources %s failure!", "ResZarnet.dat");
        // An empty description sends the list load below to read "ResZarnet.xml" by file name from
        // the RES/ folder.
        description = std::string();
    }
    // There are three cases. With the pack and its XML read, the list loads from memory. Without
    // the pack, the description is empty and the list loads by file name. With the pack but no
    // XML, the description has no value, nothing loads, and listed is false.
    const bool listed =
        description &&
        (description->empty()
             ? engine::LoadResourceList("ResZarnet.xml", 0, nullptr, false,
                                        engine::kDuplicatesTolerated)
             : engine::LoadResourceList(description->data(), description->size(), nullptr, false,
                                        engine::kDuplicatesTolerated));
    if (!listed) {
        engine::LogPrintf(0, "Loading resources data failure!");
    }
    // Later lookups use the program folder again.
    engine::SetResourceDirectory(folder.c_str());
    // Pictures already named by the loaded list are left alone. The first one that cannot be added
    // stops the loop, and the pictures after it are not added.
    for (const BuiltInPicture& picture : kBuiltInPictures) {
        if (engine::HasResource(engine::ResourceKind::Texture, picture.name)) {
            continue;
        }
        if (!engine::AddModuleResource(engine::ResourceKind::Texture, picture.name, "PNG",
                                       picture.id)) {
            engine::LogPrintf(0, "添加 %s 资源 %s(%s) 失败", "ResType_Texture", picture.name,
                              picture.resource_name);
            break;
        }
    }
    return 1;
}

// Returns null when the handle is not an engine root window or when no child is a RoomFrame.
RoomFrame* RoomApp::FrameOf(platform::WindowHandle window) {
    engine::RootWindow* root = engine::FindRootWindow(window);
    if (!root) {
        return nullptr;
    }
    for (const auto& child : root->Children()) {
        if (auto* frame = dynamic_cast<RoomFrame*>(child.get())) {
            return frame;
        }
    }
    return nullptr;
}

int RoomApp::CreateInterface(engine::RootWindow* root) {
    LoadResources();
    auto frame = std::make_unique<RoomFrame>(std::move(next_));
    // Clears the moved-from set-up, so a window created without a new PrepareFrame gets a default
    // one.
    next_ = {};
    if (!frame->CreateFromTexture("MainFrame", "Zarnet.RoomBack", 0, 0, root->Width(),
                                  root->Height(), nullptr)) {
        engine::LogPrintf(0, "Can't create MainFrame(%s)", "Zarnet.RoomBack");
        // The frame is destroyed here, and the engine is told the interface failed.
        return 0;
    }
    RoomFrame* added = root->AddChild(std::move(frame), 0, 0);
    if (!added) {
        return 0;
    }
    // The size is set again after adding, so the frame's layout runs at the root window's size.
    added->SetSize(root->Width(), root->Height());
    return 1;
}

} // namespace room::module
