/*
 * Tests for platform::Module: loading a shared library by path, looking up exported symbols as
 * plain or typed function pointers, reporting failures through Error(), unloading, and moving a
 * loaded library between objects. The PLATFORM_TEST_* macros name libraries built for these tests.
 * Module 1's module_value returns 1 and module 2's returns 2.
 */
#include "platform/module.h"

#include <gtest/gtest.h>

namespace {

using ValueFunction = int (*)();

TEST(Module, LoadsResolvesAndUnloads) {
    platform::Module module(PLATFORM_TEST_MODULE_1);
    ASSERT_TRUE(module.IsLoaded()) << module.Error();
    auto value = module.SymbolAs<ValueFunction>("module_value");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value(), 1);
    // A lookup that finds nothing returns null and must leave Error() non-empty, even though the
    // load itself succeeded.
    EXPECT_EQ(module.Symbol("no_such_symbol"), nullptr);
    EXPECT_FALSE(module.Error().empty());
    module.Unload();
    EXPECT_FALSE(module.IsLoaded());
    // After Unload, even a symbol that resolved a moment ago yields null.
    EXPECT_EQ(module.Symbol("module_value"), nullptr);
}

TEST(Module, TwoModulesWithTheSameNamesKeepTheirOwn) {
    platform::Module first(PLATFORM_TEST_MODULE_1);
    platform::Module second(PLATFORM_TEST_MODULE_2);
    ASSERT_TRUE(first.IsLoaded() && second.IsLoaded());
    // The second module's internal call must not bind to the first module's export.
    EXPECT_EQ(second.SymbolAs<ValueFunction>("module_value_through_call")(), 20);
    // Module 1 answers 10 and module 2 answers 20 through the same internal call. This shows that
    // each library's call binds inside itself, even though both export the same name.
    EXPECT_EQ(first.SymbolAs<ValueFunction>("module_value_through_call")(), 10);
}

TEST(Module, MissingFilesAndUnresolvedSymbolsFailAtLoad) {
    platform::Module missing("/nonexistent/folder/Cordex.so");
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_FALSE(missing.Error().empty());

    platform::Module unresolved(PLATFORM_TEST_UNRESOLVED);
    EXPECT_FALSE(unresolved.IsLoaded());
    // Every symbol is expected to resolve when the library loads. A library that references a
    // missing function therefore fails in the constructor, and its error names that function.
    EXPECT_NE(unresolved.Error().find("function_that_does_not_exist"), std::string::npos)
        << unresolved.Error();

    // A bare name is a file in the working folder, never a search of the library path.
    platform::Module bare("libc.so.6");
    EXPECT_FALSE(bare.IsLoaded());
}

TEST(Module, MovingTransfersOwnership) {
    platform::Module first(PLATFORM_TEST_MODULE_1);
    platform::Module moved(std::move(first));
    // A moved-from Module must report itself unloaded.
    EXPECT_FALSE(first.IsLoaded());
    ASSERT_TRUE(moved.IsLoaded());
    EXPECT_EQ(moved.SymbolAs<ValueFunction>("module_value")(), 1);
    // Move assignment replaces the held library; the answer 2 shows the old handle was swapped
    // out.
    moved = platform::Module(PLATFORM_TEST_MODULE_2);
    EXPECT_EQ(moved.SymbolAs<ValueFunction>("module_value")(), 2);
}

} // namespace
