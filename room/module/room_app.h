#pragma once

// The room module's application: the engine calls it to load the module's resources once
// and to build the main frame of each room window.

#include "engine/window_host/base_app.h"
#include "room/module/room_frame.h"

namespace room::module {

class RoomApp : public engine::BaseApp {
  public:
    // The set-up the next created window's frame gets (main thread, just before creating).
    void PrepareFrame(RoomSetup setup) { next_ = std::move(setup); }
    // The frame of a room window, or null.
    static RoomFrame* FrameOf(platform::WindowHandle window);

    int LoadResources() override;
    int CreateInterface(engine::RootWindow* root) override;
    int ShowOnStart(engine::RootWindow*) override { return 0; }
    int CanClose(engine::RootWindow*) override { return 0; }

  private:
    bool resources_loaded_ = false;
    RoomSetup next_;
};

// The thirteen pictures the module carries built in, by name and resource number.
struct BuiltInPicture {
    const char* name;
    int id;
    const char* resource_name;
};
extern const BuiltInPicture kBuiltInPictures[13];

} // namespace room::module
