#pragma once

#include "platform/window/window.h"

#include <cstdint>
#include <string>

// The application base of every module that shows engine windows: it starts and ends the
// engine, creates root windows and runs their frame loops. Texts are GBK.
namespace engine {

class RootWindow;

// The engine version an application is built against: 2.5.750.
inline constexpr std::uint32_t kEngineVersion = 0x020502EE;

// The start record; callers zero it first (value-initialise).
struct EngineInitRecord {
    std::int32_t no_log = 0;   // non-zero: no log file is created
    std::int32_t reserved = 0; // set to 0 when the log is created
    std::int32_t sound = 0;    // non-zero: start the sound system
    std::int32_t flash = 0;    // non-zero: load the flash control library
    std::string log_name;      // base name of the log file
    std::string sound_library; // file of the sound library
    std::string flash_library; // file of the flash control library
};

struct WindowClassInfo {
    int x = 0;
    int y = 0;
    platform::IconHandle large_icon = nullptr;
    platform::IconHandle small_icon = nullptr;
    platform::CursorHandle cursor = nullptr;
};

// What the splash loading needs of the module's resource manager: how many resources are
// queued, and loading the next one (negative on failure).
class PendingResources {
  public:
    virtual ~PendingResources() = default;
    virtual int PendingResourceCount() = 0;
    virtual int LoadNextPendingResource() = 0;
};

class BaseApp {
  public:
    explicit BaseApp(std::uint32_t built_for_version = kEngineVersion)
        : built_for_version_(built_for_version) {}
    virtual ~BaseApp();
    BaseApp(const BaseApp&) = delete;
    BaseApp& operator=(const BaseApp&) = delete;

    // Starts the engine for this module (once): log, sound, random seed, resources.
    // `module_address` is any address inside the module (null: the program). 1 or 0.
    int EngineInit(const void* module_address, EngineInitRecord& record);

    virtual int LoadResources() { return 1; }
    virtual void FillWindowClass(const std::string& title, WindowClassInfo& info) {}
    // stage 0: splash loading starts, 2: after each resource with the percentage done,
    // 1: finished.
    virtual void OnLoadProgress(RootWindow* root, int stage, int percent) {}
    virtual int LoadRootResource(RootWindow* root) { return 1; }
    // Builds the window's element tree.
    virtual int CreateInterface(RootWindow* root) { return 1; }
    virtual int ShowOnStart(RootWindow* root) { return 1; }
    // Asked on a close request (close button, Alt+F4); non-zero destroys the window.
    virtual int CanClose(RootWindow* root) { return 1; }

    // The resources queued for splash loading: the module's resource manager unless
    // replaced; null when there is none.
    PendingResources* pending_resources() const { return pending_resources_; }
    void set_pending_resources(PendingResources* resources) { pending_resources_ = resources; }
    const std::string& module_folder() const { return module_folder_; }

  private:
    class ManagerQueue : public PendingResources {
      public:
        int PendingResourceCount() override;
        int LoadNextPendingResource() override;
    };

    std::uint32_t built_for_version_;
    ManagerQueue manager_queue_;
    PendingResources* pending_resources_ = &manager_queue_;
    std::string module_folder_;
};

// Style flags of CreateRootWindow.
inline constexpr std::uint32_t kRootPopup = 0x001;
inline constexpr std::uint32_t kRootChild = 0x002;
inline constexpr std::uint32_t kRootThinBorder = 0x004;
inline constexpr std::uint32_t kRootMinimised = 0x008;
inline constexpr std::uint32_t kRootCaption = 0x010;
inline constexpr std::uint32_t kRootSystemMenu = 0x020;
inline constexpr std::uint32_t kRootMinimiseBox = 0x040;
inline constexpr std::uint32_t kRootMaximiseBox = 0x080;
inline constexpr std::uint32_t kRootDoubleClicks = 0x100;

// The engine's window class.
inline constexpr const char* kEngineWindowClass = "VELD'S GAME ENGINE";

platform::WindowHandle CreateRootWindow(const std::string& title, int client_width,
                                        int client_height, std::uint32_t style,
                                        platform::WindowHandle parent);
// threaded 1: the frame loop runs in a thread of its own. clear_colour 0: no clearing.
// frames_per_second 0: 30.
int RunRootWindow(platform::WindowHandle window, int threaded, std::uint32_t clear_colour,
                  int frames_per_second, int sleep_ms);
int DestroyRootWindow(platform::WindowHandle window);
int EngineRelease();
float RandomRange(float low, float high);
// Sets the generator's seed (EngineInit seeds it with the millisecond tick count).
void SeedRandom(std::uint32_t seed);

// The root window of a handle, or null.
RootWindow* FindRootWindow(platform::WindowHandle window);

} // namespace engine
