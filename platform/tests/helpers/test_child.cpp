// The child program of the process, lock and shared-memory tests.
//   exit <code>                 ends with the code (read as an unsigned 32-bit number)
//   sleep <ms>                  sleeps, then ends with 0
//   pwd <file>                  writes the working folder to the file
//   args <file> [args...]       writes the arguments, each followed by '\n'
//   lock <name> <folder>        ends with 0 when it got the lock, 1 when it is held elsewhere
//   lock-hold <name> <folder> <ms>  takes the lock, writes "locked" to stdout, holds it for ms
//   shm-swap <name> <expected> <reply>  reads the block, ends with 3 unless it starts with
//                               <expected>, then writes <reply> at its start
#include "platform/instance_lock.h"
#include "platform/shared_memory.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 3) {
        return 100;
    }
    std::string mode = argv[1];
    if (mode == "exit") {
        return static_cast<int>(std::strtoul(argv[2], nullptr, 0));
    }
    if (mode == "sleep") {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        return 0;
    }
    if (mode == "pwd") {
        char folder[4096];
        if (getcwd(folder, sizeof folder) == nullptr) {
            return 101;
        }
        std::ofstream(argv[2]) << folder;
        return 0;
    }
    if (mode == "args") {
        std::ofstream out(argv[2]);
        for (int i = 3; i < argc; ++i) {
            out << argv[i] << '\n';
        }
        return 0;
    }
    if (mode == "lock" && argc >= 4) {
        platform::InstanceLock lock(argv[2], argv[3]);
        return lock.held()                                                    ? 0
               : lock.state() == platform::InstanceLock::State::HeldElsewhere ? 1
                                                                              : 2;
    }
    if (mode == "lock-hold" && argc >= 5) {
        platform::InstanceLock lock(argv[2], argv[3]);
        if (!lock.held()) {
            return 1;
        }
        std::cout << "locked" << std::endl;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[4])));
        return 0;
    }
    if (mode == "shm-swap" && argc >= 5) {
        auto block = platform::SharedMemory::Open(argv[2], true);
        if (!block) {
            return 2;
        }
        size_t expected = std::strlen(argv[3]);
        size_t reply = std::strlen(argv[4]);
        if (block->size() < expected || block->size() < reply ||
            std::memcmp(block->data(), argv[3], expected) != 0) {
            return 3;
        }
        std::memcpy(block->data(), argv[4], reply);
        return 0;
    }
    return 100;
}
