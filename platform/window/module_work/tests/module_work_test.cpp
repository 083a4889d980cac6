// A module's work on the main loop finished before the module is closed, on the headless
// window system, with a real module loaded and closed (tests/helpers/busy_module.cpp).

#include "platform/module.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

using PostFunction = int (*)(int*, int);
using VoidFunction = void (*)();
using OutstandingFunction = int (*)();
using ExitFunction = int (*)(int);

class ModuleWork : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(platform::StartWindowSystem(platform::Backend::Headless));
        ASSERT_TRUE(module_.Load(BUSY_MODULE)) << module_.Error();
        post_ = module_.SymbolAs<PostFunction>("BusyPost");
        await_ = module_.SymbolAs<VoidFunction>("BusyAwait");
        reply_ = module_.SymbolAs<VoidFunction>("BusyReply");
        outstanding_ = module_.SymbolAs<OutstandingFunction>("BusyOutstanding");
        exit_ = module_.SymbolAs<ExitFunction>("BusyExit");
        ASSERT_TRUE(post_ && await_ && reply_ && outstanding_ && exit_);
    }
    void TearDown() override {
        module_.Unload();
        platform::StopWindowSystem();
    }
    static bool StillMapped() {
        void* handle = ::dlopen(BUSY_MODULE, RTLD_NOW | RTLD_NOLOAD);
        if (handle != nullptr) {
            ::dlclose(handle);
        }
        return handle != nullptr;
    }

    platform::Module module_;
    PostFunction post_ = nullptr;
    VoidFunction await_ = nullptr;
    VoidFunction reply_ = nullptr;
    OutstandingFunction outstanding_ = nullptr;
    ExitFunction exit_ = nullptr;
};

TEST_F(ModuleWork, TasksTheModuleLeftRunBeforeItIsClosed) {
    int ran = 0;
    ASSERT_EQ(post_(&ran, 0), 1);
    ASSERT_EQ(post_(&ran, 3), 1); // and three more, each posted by the one before
    EXPECT_EQ(outstanding_(), 2);
    EXPECT_EQ(exit_(2000), 1);
    EXPECT_EQ(ran, 5);
    EXPECT_EQ(outstanding_(), 0);
    module_.Unload();
    EXPECT_FALSE(StillMapped());
    // Nothing of the module is left for the loop.
    EXPECT_TRUE(platform::DispatchWaitingMessages());
    EXPECT_EQ(ran, 5);
}

TEST_F(ModuleWork, TasksDroppedUnrunAreNoLongerCounted) {
    int ran = 0;
    ASSERT_EQ(post_(&ran, 0), 1);
    EXPECT_EQ(outstanding_(), 1);
    platform::StopWindowSystem();
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(outstanding_(), 0);
    // Without a window system nothing can be posted, and there is nothing to wait for.
    EXPECT_EQ(post_(&ran, 0), 0);
    EXPECT_EQ(outstanding_(), 0);
    EXPECT_EQ(exit_(2000), 1);
}

TEST_F(ModuleWork, AQuitMetWhileFinishingIsLeftForTheHostsLoop) {
    int ran = 0;
    platform::PostQuitMessage(7);
    ASSERT_EQ(post_(&ran, 1), 1);
    EXPECT_EQ(exit_(2000), 1);
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(platform::RunMessageLoop(), 7);
}

// Last: the module it leaves mapped stays so for the rest of the process.
TEST_F(ModuleWork, WorkStillAwaitedAfterTheTimeoutKeepsTheModuleMapped) {
    await_();
    EXPECT_EQ(outstanding_(), 1);
    EXPECT_EQ(exit_(50), 0);
    module_.Unload();
    ASSERT_TRUE(StillMapped());
    // The late callback still finds the module's code.
    reply_();
    EXPECT_EQ(outstanding_(), 0);
}

} // namespace
