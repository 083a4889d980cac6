#include "platform/window/module_work/module_work.h"

#include "platform/window/window.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <memory>

namespace platform::module_work {

namespace {

std::atomic<int>& Count() {
    static std::atomic<int> count{0};
    return count;
}

// Held by the posted task; the task is destroyed once run, or unrun when the window
// system drops its queue, and either way the count goes down.
struct Ticket {
    Ticket() { ++Count(); }
    ~Ticket() { --Count(); }
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
};

// The library this code was linked into, opened once more and never closed: its code
// stays mapped whatever its host does.
void KeepThisLibraryMapped() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&KeepThisLibraryMapped), &info) == 0 ||
        info.dli_fname == nullptr) {
        return;
    }
    if (::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr) {
        std::fprintf(stderr, "%s: %d main-loop tasks or callbacks still waiting; kept loaded\n",
                     info.dli_fname, Outstanding());
    }
}

} // namespace

bool PostTask(std::function<void()> task) {
    auto ticket = std::make_shared<Ticket>();
    return platform::PostTask([ticket, task = std::move(task)] { task(); });
}

PendingCallback::PendingCallback() {
    ++Count();
}

PendingCallback::~PendingCallback() {
    --Count();
}

int Outstanding() {
    return Count().load();
}

bool Drain(std::chrono::milliseconds timeout) {
    // With nothing of this module waiting the loop is left alone: an exit entry point does
    // not run the host's own work behind its back.
    if (Outstanding() == 0 || !WindowSystemRunning() || !OnMainThread()) {
        return Outstanding() == 0;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool quit = false;
    int quit_code = 0;
    for (;;) {
        if (int code = 0; !DispatchWaitingMessages(&code)) {
            quit = true;
            quit_code = code;
        }
        if (Outstanding() == 0 || std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        WaitForMessages(std::chrono::milliseconds(5));
    }
    if (quit) {
        PostQuitMessage(quit_code);
    }
    return Outstanding() == 0;
}

bool FinishBeforeUnload(std::chrono::milliseconds timeout) {
    if (Drain(timeout)) {
        return true;
    }
    KeepThisLibraryMapped();
    return false;
}

} // namespace platform::module_work
