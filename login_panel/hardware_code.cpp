/*
 * Builds the 41-character machine identification text from HardwareFacts and gathers those facts
 * from a platform::SystemProbe. GatherHardwareFacts surveys the processors, keeps one CPUID set
 * chosen by the Supersedes rule and reads the first disk serial. HardwareCode then lays out one
 * processor character, 24 hex digits and a 16-character disk part.
 */
#include "login_panel/hardware_code.h"

#include <cstdio>

namespace login_panel {
namespace {

char ProcessorCharacter(const HardwareFacts& facts) {
    if (facts.processor_count <= 1) {
        // Unread processor values are 0; a NUL here would cut the text short.
        char vendor = static_cast<char>(facts.vendor_ebx & 0xFF);
        return vendor == '\0' ? '0' : vendor;
    }
    // With several processors the count becomes a digit character, for example 4 gives '4'.
    return static_cast<char>('0' + facts.processor_count);
}

std::string DiskPart(const std::string& serial) {
    constexpr size_t width = 16;
    if (serial.empty()) {
        return std::string(width, '0');
    }
    // Longer serials keep their tail and shorter ones are padded on the left. "ABC" becomes 13
    // spaces then "ABC"; a 20-character serial loses its first 4 characters.
    if (serial.size() >= width) {
        return serial.substr(serial.size() - width);
    }
    return std::string(width - serial.size(), ' ') + serial;
}

} // namespace

std::string HardwareCode(const HardwareFacts& facts) {
    // 24 hex digits plus the terminating NUL; each %08x writes exactly 8 digits for a 32-bit
    // value.
    char hex[25];
    std::snprintf(hex, sizeof hex, "%08x%08x%08x", facts.leaf1_edx, facts.leaf1_eax,
                  facts.leaf3_edx);
    std::string code(1, ProcessorCharacter(facts));
    code += hex;
    code += DiskPart(facts.disk_serial);
    return code;
}

} // namespace login_panel

#include "platform/system_info.h"

namespace login_panel {
namespace {

struct ProcessorSet {
    uint32_t leaf1_edx = 0, leaf1_eax = 0, leaf3_edx = 0, leaf3_ecx = 0;

    // A later processor replaces the kept one only when each of its first three values is
    // at least the kept one and its fourth is greater.
    bool Supersedes(const ProcessorSet& kept) const {
        return leaf1_edx >= kept.leaf1_edx && leaf1_eax >= kept.leaf1_eax &&
               leaf3_edx >= kept.leaf3_edx && leaf3_ecx > kept.leaf3_ecx;
    }
};

ProcessorSet SetOf(const platform::ProcessorIds& ids) {
    return {ids.leaf1.edx, ids.leaf1.eax, ids.leaf3.edx, ids.leaf3.ecx};
}

} // namespace

HardwareFacts GatherHardwareFacts(platform::SystemProbe& probe) {
    platform::ProcessorSurvey survey = platform::SurveyProcessors(probe);
    HardwareFacts facts;
    facts.processor_count = static_cast<int>(survey.processor_count);
    // Without a system-wide affinity or any surveyed processor, the CPUID fields stay 0. A
    // one-processor code then starts with '0'.
    if (survey.affinity_is_system_wide && !survey.processors.empty()) {
        facts.vendor_ebx = survey.processors.front().leaf0.ebx;
        ProcessorSet kept = SetOf(survey.processors.front());
        for (size_t i = 1; i < survey.processors.size(); ++i) {
            ProcessorSet next = SetOf(survey.processors[i]);
            // Each set is compared only with the currently kept one. A set that is lower in any
            // value is skipped, so when neither set supersedes the other, the one surveyed first
            // stays.
            if (next.Supersedes(kept)) {
                kept = next;
            }
        }
        facts.leaf1_edx = kept.leaf1_edx;
        facts.leaf1_eax = kept.leaf1_eax;
        facts.leaf3_edx = kept.leaf3_edx;
    }
    facts.disk_serial = probe.FirstDiskSerial();
    return facts;
}

} // namespace login_panel
