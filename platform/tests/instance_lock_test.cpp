/*
 * Tests InstanceLock across processes: exclusion against another process and within this one,
 * release when the holder ends or is killed, the lock file's name and mode, and refusal of bad
 * names and planted symlinks. The other processes are the test child program in lock mode, or a
 * forked copy of this test.
 */
#include "platform/instance_lock.h"
#include "platform/process.h"

#include "temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using State = platform::InstanceLock::State;
const std::string kChild = PLATFORM_TEST_CHILD;

// Returns the child's exit code: 0 when it got the lock, 1 when the lock is held elsewhere, and -1
// when the child could not start.
int ChildTriesLock(const std::string& name, const std::string& folder) {
    auto child = platform::Process::Start(kChild, {"lock", name, folder});
    EXPECT_TRUE(child);
    return child ? child->Wait().code : -1;
}

TEST(InstanceLock, ASecondProcessIsRefusedWhileTheFirstHoldsIt) {
    TempDir dir;
    {
        platform::InstanceLock lock("Sarnow", dir.Folder());
        ASSERT_TRUE(lock.held()) << lock.error();
        EXPECT_EQ(ChildTriesLock("Sarnow", dir.Folder()), 1);
        EXPECT_EQ(ChildTriesLock("Other", dir.Folder()), 0);
        // Within this process too: a second holder of the name is refused.
        platform::InstanceLock second("Sarnow", dir.Folder());
        EXPECT_EQ(second.state(), State::HeldElsewhere);
    }
    // The lock has left scope above, so the name is free again for another process.
    EXPECT_EQ(ChildTriesLock("Sarnow", dir.Folder()), 0);
}

TEST(InstanceLock, TheLockEndsWithItsHolderEvenWhenKilled) {
    TempDir dir;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        platform::InstanceLock lock("Sarnow", dir.Folder());
        char answer = lock.held() ? 'y' : 'n';
        // The child reports through the pipe and exits at once unless it holds the lock.
        if (write(ready[1], &answer, 1) != 1 || answer != 'y') {
            _exit(1);
        }
        // Waits without ever releasing the lock itself; the parent's SIGKILL ends it, so no
        // destructor runs.
        pause();
        _exit(0);
    }
    // The write end is closed here so that read sees end-of-file, rather than blocking, if the
    // child exits before writing.
    close(ready[1]);
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    EXPECT_EQ(answer, 'y');
    EXPECT_EQ(platform::InstanceLock("Sarnow", dir.Folder()).state(), State::HeldElsewhere);

    kill(holder, SIGKILL);
    int status;
    // Reaping the child makes sure it is gone before the lock is tried again.
    waitpid(holder, &status, 0);
    platform::InstanceLock after("Sarnow", dir.Folder());
    EXPECT_TRUE(after.held()) << after.error();
}

TEST(InstanceLock, LockFileIsPrivateToTheUser) {
    TempDir dir;
    platform::InstanceLock lock("Sarnow", dir.Folder());
    ASSERT_TRUE(lock.held());
    EXPECT_EQ(lock.path(), dir.Folder() + "Sarnow-" + std::to_string(getuid()) + ".lock");
    struct stat info;
    ASSERT_EQ(stat(lock.path().c_str(), &info), 0);
    // Only the permission bits are compared.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(InstanceLock, HostileNamesAndPlantedLinksAreRefused) {
    TempDir dir;
    for (std::string_view name : {"", "../x", "a/b", ".hidden", "a b", "\xD3\xCE"}) {
        EXPECT_EQ(platform::InstanceLock(name, dir.Folder()).state(), State::Failed) << name;
    }
    EXPECT_FALSE(platform::InstanceLock::IsValidName(std::string(101, 'a')));

    dir.WriteFile("target", "keep");
    std::string link = dir.Folder() + "Planted-" + std::to_string(getuid()) + ".lock";
    ASSERT_EQ(symlink((dir / "target").c_str(), link.c_str()), 0);
    // A symlink at the lock path makes the lock fail, and the file it points to stays untouched.
    EXPECT_EQ(platform::InstanceLock("Planted", dir.Folder()).state(), State::Failed);
    EXPECT_EQ(dir.ReadFile("target"), "keep");
}

TEST(InstanceLock, DefaultFolderIsTheRuntimeFolderWhenUsable) {
    TempDir dir;
    const char* saved = getenv("XDG_RUNTIME_DIR");
    std::string savedValue = saved ? saved : "";
    setenv("XDG_RUNTIME_DIR", dir.Folder().c_str(), 1);
    EXPECT_EQ(platform::InstanceLock::DefaultFolder(), dir.Folder());
    setenv("XDG_RUNTIME_DIR", (dir / "missing").c_str(), 1);
    // A folder that does not exist is not returned.
    EXPECT_NE(platform::InstanceLock::DefaultFolder(), dir / "missing/");
    if (saved) {
        setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
}

} // namespace
