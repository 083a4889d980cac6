#pragma once

#include <cstdint>
#include <string>

namespace login_panel {

// What the machine identification text is made of, gathered once per dialog.
struct HardwareFacts {
    int processor_count = 1;
    uint32_t vendor_ebx = 0; // CPUID leaf 0 EBX; its low byte leads a one-processor code
    uint32_t leaf1_edx = 0;
    uint32_t leaf1_eax = 0;
    uint32_t leaf3_edx = 0;
    std::string disk_serial; // empty when no serial was found
};

// The 41-character machine identification text: one processor character, 24 hex digits
// of processor values, the last 16 characters of the disk serial right-aligned.
std::string HardwareCode(const HardwareFacts& facts);

inline constexpr size_t kHardwareCodeLength = 41;

} // namespace login_panel

namespace platform {
class SystemProbe;
}

namespace login_panel {

// Gathers the facts of the running machine (or of a test's probe): CPUID leaves 0, 1
// and 3 read on each processor in turn, keeping the set that the comparison rule picks,
// and the first disk serial.
HardwareFacts GatherHardwareFacts(platform::SystemProbe& probe);

} // namespace login_panel
