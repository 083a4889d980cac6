/*
 * Holds one engine state per module and drives the engine's life through it. EngineInit checks the
 * built-for version, opens the log, installs log message boxes, starts sound and the optional
 * flash library, seeds the random generator, records the app and loads its resources.
 * CreateRootWindow needs that recorded app: it builds a RootWindow and files it in a handle-keyed
 * map, which RunRootWindow, DestroyRootWindow and the window procedure search under a mutex.
 * EngineRelease destroys every listed window and then shuts the other parts down.
 */
#include "engine/window_host/base_app.h"

#include "engine/files/resource_files.h"
#include "engine/log/engine_log.h"
#include "engine/resources/resource_manager.h"
#include "engine/sound/sound_system.h"
#include "engine/window_host/log_message_boxes.h"
#include "engine/window_host/root_window.h"
#include "platform/module.h"
#include "platform/program_folder.h"
#include "platform/window/module_work/module_work.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace engine {

namespace {

// The engine state of this module (each module links its own copy of the engine).
struct EngineState {
    // Set only once EngineInit is past log, sound and flash, and cleared on a failed resource
    // load, on EngineRelease and when that app is destroyed; CreateRootWindow refuses to work
    // while it is null.
    BaseApp* app = nullptr;
    std::map<platform::WindowHandle, std::unique_ptr<RootWindow>> roots;
    std::mutex roots_mutex; // frame threads look their window up too
    std::uint32_t random_seed = 0;
    std::optional<platform::Module> flash;
};

// A function-local static, so the state is built on first use and every function of this module
// shares the one copy.
EngineState& State() {
    static EngineState state;
    return state;
}

// Tries the given path, then the fallback name; when both fail nothing is stored and EngineInit
// carries on without an error.
void LoadFlashLibrary(const std::string& path) {
    // Loaded and unloaded on request only; nothing calls into it.
    platform::Module module;
    if (module.Load(path) || module.Load("flash.ocx")) {
        State().flash.emplace(std::move(module));
    }
}

std::uint32_t MillisecondTicks() {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

constexpr int kSoundFrequency = 44100;

} // namespace

int BaseApp::ManagerQueue::PendingResourceCount() {
    return engine::PendingResourceCount();
}

int BaseApp::ManagerQueue::LoadNextPendingResource() {
    return engine::LoadNextPendingResource();
}

// Clears the recorded app only if it is this one, so destroying some other BaseApp leaves a
// running engine alone.
BaseApp::~BaseApp() {
    if (State().app == this) {
        State().app = nullptr;
    }
}

int BaseApp::EngineInit(const void* module_address, EngineInitRecord& record) {
    if (built_for_version_ != kEngineVersion) {
        return 0;
    }
    module_folder_ =
        module_address ? platform::ModuleFolderOf(module_address) : platform::ProgramFolder();
    if (record.no_log == 0) {
        record.reserved = 0;
        if (!CreateLog(record.log_name.c_str(), false, false, module_folder_)) {
            return 0;
        }
    }
    InstallLogMessageBoxes();
    LogPrintf(0, "VELD'S GAME ENGINE.");
    LogPrintf(0, "Version: %d.%d.%d", 2, 5, 750);
    if (record.sound != 0 && !StartSound(record.sound_library.c_str(), kSoundFrequency)) {
        return 0; // the sound binding logged why
    }
    if (record.flash != 0) {
        LoadFlashLibrary(record.flash_library);
    }
    State().random_seed = MillisecondTicks();
    // The app is recorded before LoadResources runs and cleared again if it fails, so after a
    // failed start CreateRootWindow returns null.
    State().app = this;
    if (!LoadResources()) {
        LogPrintf(0, "Can't load resource!");
        State().app = nullptr;
        return 0;
    }
    return 1;
}

RootWindow* FindRootWindow(platform::WindowHandle window) {
    EngineState& state = State();
    std::lock_guard lock(state.roots_mutex);
    auto found = state.roots.find(window);
    return found == state.roots.end() ? nullptr : found->second.get();
}

platform::WindowHandle CreateRootWindow(const std::string& title, int client_width,
                                        int client_height, std::uint32_t style,
                                        platform::WindowHandle parent) {
    EngineState& state = State();
    if (!state.app) {
        return nullptr;
    }
    // An invalid parent is logged and dropped, so the window is created as a top-level one instead
    // of failing.
    if (parent && !platform::IsWindow(parent)) {
        LogPrintf(0, "Invalid \"Parent\" window handle!");
        parent = nullptr;
    }
    std::string name = title.empty() ? std::string("Unnamed Window.") : title;
    WindowClassInfo info;
    info.cursor = platform::StandardCursor(platform::CursorShape::Arrow);
    // Only windows without a parent are centred: a 1920 by 1080 screen at 0,0 and an 800 by 600
    // client give x = 560 and y = 240. Children start at 0,0 unless FillWindowClass moves them.
    if (!parent) {
        platform::Rect screen = platform::ScreenRect();
        info.x = screen.left + (screen.Width() - client_width) / 2;
        info.y = screen.top + (screen.Height() - client_height) / 2;
    }
    state.app->FillWindowClass(name, info);
    auto root = std::make_unique<RootWindow>(state.app, name);
    // The window procedure finds its object through the map, already during creation.
    RootWindow* raw = root.get();
    if (!raw->CreateWindowAndPainter(client_width, client_height, style, parent, info)) {
        LogPrintf(0, "Can't root interfaces!");
        return nullptr;
    }
    std::lock_guard lock(state.roots_mutex);
    state.roots.emplace(raw->handle(), std::move(root));
    return raw->handle();
}

int RunRootWindow(platform::WindowHandle window, int threaded, std::uint32_t clear_colour,
                  int frames_per_second, int sleep_ms) {
    RootWindow* root = FindRootWindow(window);
    if (!root) {
        return 0;
    }
    return root->Run(threaded, clear_colour, frames_per_second, sleep_ms);
}

int DestroyRootWindow(platform::WindowHandle window) {
    RootWindow* root = FindRootWindow(window);
    if (!root) {
        return 0;
    }
    // Asked from inside the window's own handlers, from its frame thread, or while
    // answering a send of a thread that holds the window's lock or runs its loop: waiting
    // for the loop there could never end, so the destruction runs once that has returned.
    if (root->LockHeldByThisThread() || !platform::OnMainThread() ||
        root->WaitedOnByBlockedThread()) {
        // The result only says whether the task was posted; the later call repeats every check and
        // may defer again.
        return platform::module_work::PostTask([window] { DestroyRootWindow(window); }) ? 1 : 0;
    }
    if (root->running() && platform::IsWindow(window)) {
        platform::DestroyWindow(window);
    } else if (platform::IsWindow(window)) {
        platform::DestroyWindow(window);
    }
    // The entry is taken out under the lock but stopped and freed outside it, so a frame thread
    // looking its window up is not held up by the mutex while this waits for that thread.
    std::unique_ptr<RootWindow> doomed;
    {
        EngineState& state = State();
        std::lock_guard lock(state.roots_mutex);
        auto found = state.roots.find(window);
        if (found == state.roots.end()) {
            return 0;
        }
        doomed = std::move(found->second);
        state.roots.erase(found);
    }
    doomed->StopAndWait();
    doomed.reset();
    return 1;
}

int EngineRelease() {
    EngineState& state = State();
    // The handles are copied first, because DestroyRootWindow locks the same mutex and erases from
    // the map.
    std::vector<platform::WindowHandle> windows;
    {
        std::lock_guard lock(state.roots_mutex);
        for (auto& [handle, root] : state.roots) {
            windows.push_back(handle);
        }
    }
    for (platform::WindowHandle window : windows) {
        DestroyRootWindow(window);
    }
    DestroyResourceManager();
    LogPrintf(0, "Successful release.");
    DetachAllPacks();
    state.flash.reset();
    StopSound();
    RemoveLogMessageBoxes();
    CloseLog();
    state.app = nullptr;
    return 1;
}

void SeedRandom(std::uint32_t seed) {
    State().random_seed = seed;
}

// Advances the 32-bit seed and scales its upper 16 bits to a fraction below 1: 65535 times 65537
// is 4294967295, just under 2^32. Upper bits of 32768 give about 0.50001, so RandomRange(0, 10)
// returns about 5.0.
float RandomRange(float low, float high) {
    std::uint32_t& seed = State().random_seed;
    seed = seed * 214013u + 2531011u;
    double fraction = static_cast<double>((seed >> 16) * 65537ull) / 4294967296.0;
    return static_cast<float>(low + (high - low) * fraction);
}

} // namespace engine
