/*
 * Reads processor counts, affinity masks, CPUID registers and disk serials from the running Linux
 * system, and surveys CPUID on each processor. LinuxSystemProbe keeps only the sysfs root, so a
 * test can point it at a fake tree. SurveyProcessors works through any SystemProbe: it pins the
 * process to one processor at a time and then restores the original affinity. The disk serial
 * lookup walks sysfs folders in sorted name order, so the serial it finds does not depend on
 * listing order.
 */
#include "platform/system_info.h"

#include "platform/file_io.h"

#include <sched.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <algorithm>
#include <filesystem>

namespace platform {
namespace {

std::vector<std::string> SortedEntries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error_code overload, a missing or unreadable folder yields no entries instead of
    // throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string TrimBlanks(std::string text) {
    auto blank = [](char c) {
        // NUL counts as blank, so NUL bytes at either end are dropped along with a trailing
        // newline.
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0';
    };
    while (!text.empty() && blank(text.back())) {
        text.pop_back();
    }
    size_t start = 0;
    while (start < text.size() && blank(text[start])) {
        ++start;
    }
    return text.substr(start);
}

bool IsAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string SerialIn(const std::string& file) {
    std::string serial = TrimBlanks(ReadWholeFile(file).value_or(std::string()));
    // A serial whose first character is not a letter or digit, such as "-", or an empty file,
    // counts as none.
    return !serial.empty() && IsAlphanumeric(serial.front()) ? serial : std::string();
}

// "0-3,8,10-11" as written in /sys/devices/system/cpu/online.
CpuSet ParseCpuList(const std::string& text) {
    CpuSet cpus;
    size_t position = 0;
    while (position < text.size()) {
        size_t end = text.find(',', position);
        if (end == std::string::npos) {
            end = text.size();
        }
        // For "0-3,8\n" the pieces are "0-3" and "8\n"; trimming removes the newline, giving 0, 1,
        // 2, 3 and 8.
        std::string range = TrimBlanks(text.substr(position, end - position));
        size_t dash = range.find('-');
        try {
            int first = std::stoi(range.substr(0, dash));
            int last = dash == std::string::npos ? first : std::stoi(range.substr(dash + 1));
            for (int cpu = first; cpu <= last && cpu < CPU_SETSIZE; ++cpu) {
                cpus.push_back(cpu);
            }
        } catch (const std::exception&) {
            return {};
        }
        position = end + 1;
    }
    return cpus;
}

} // namespace

std::string FindFirstDiskSerial(const std::string& sysRoot) {
    for (const std::string& device : SortedEntries(sysRoot + "/block")) {
        std::string serial = SerialIn(sysRoot + "/block/" + device + "/device/serial");
        if (!serial.empty()) {
            return serial;
        }
    }
    for (const std::string& controller : SortedEntries(sysRoot + "/class/nvme")) {
        std::string serial = SerialIn(sysRoot + "/class/nvme/" + controller + "/serial");
        if (!serial.empty()) {
            return serial;
        }
    }
    return {};
}

LinuxSystemProbe::LinuxSystemProbe(std::string sysRoot) : sys_root_(std::move(sysRoot)) {}

unsigned LinuxSystemProbe::ProcessorCount() const {
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 on failure, so at least one processor is always reported.
    return count > 0 ? static_cast<unsigned>(count) : 1;
}

CpuSet LinuxSystemProbe::ProcessAffinity() const {
    cpu_set_t set;
    CPU_ZERO(&set);
    CpuSet cpus;
    if (sched_getaffinity(0, sizeof set, &set) != 0) {
        return cpus;
    }
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set)) {
            cpus.push_back(cpu);
        }
    }
    return cpus;
}

CpuSet LinuxSystemProbe::SystemProcessors() const {
    // When the online list is missing or cannot be parsed, processors 0 to ProcessorCount()-1 are
    // assumed.
    CpuSet cpus = ParseCpuList(
        ReadWholeFile(sys_root_ + "/devices/system/cpu/online").value_or(std::string()));
    if (cpus.empty()) {
        for (unsigned cpu = 0; cpu < ProcessorCount(); ++cpu) {
            cpus.push_back(static_cast<int>(cpu));
        }
    }
    return cpus;
}

bool LinuxSystemProbe::SetAffinity(const CpuSet& processors) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : processors) {
        if (cpu >= 0 && cpu < CPU_SETSIZE) {
            CPU_SET(cpu, &set);
        }
    }
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

void LinuxSystemProbe::Yield() {
    sched_yield();
}

CpuidRegisters LinuxSystemProbe::Cpuid(std::uint32_t leaf) const {
    CpuidRegisters registers;
#if defined(__x86_64__) || defined(__i386__)
    // Executed as asked, without comparing against the highest supported leaf, so that
    // the values are those the instruction itself gives on this processor.
    __cpuid_count(leaf, 0, registers.eax, registers.ebx, registers.ecx, registers.edx);
#endif
    // On architectures other than x86 nothing is executed, and all four registers stay 0.
    return registers;
}

std::string LinuxSystemProbe::FirstDiskSerial() const {
    return FindFirstDiskSerial(sys_root_);
}

ProcessorSurvey SurveyProcessors(SystemProbe& probe) {
    ProcessorSurvey survey;
    survey.processor_count = probe.ProcessorCount();
    CpuSet original = probe.ProcessAffinity();
    // An empty affinity, which is what a failed query gives, never counts as system-wide, so
    // nothing is read and no affinity is changed.
    survey.affinity_is_system_wide = !original.empty() && original == probe.SystemProcessors();
    if (!survey.affinity_is_system_wide) {
        return survey;
    }
    auto read = [&](int processor) {
        return ProcessorIds{processor, probe.Cpuid(0), probe.Cpuid(1), probe.Cpuid(3)};
    };
    if (survey.processor_count <= 1) {
        // With one processor no move is needed, so the leaves are read where the process already
        // runs.
        survey.processors.push_back(read(original.front()));
        return survey;
    }
    for (int processor : original) {
        // A processor the process cannot be moved to is skipped and gets no entry.
        if (!probe.SetAffinity({processor})) {
            continue;
        }
        // Yielding lets the scheduler move the thread onto the newly allowed processor before
        // CPUID runs.
        probe.Yield();
        survey.processors.push_back(read(processor));
    }
    // Restores the mask read at the start, whatever moves failed in between.
    probe.SetAffinity(original);
    return survey;
}

} // namespace platform
