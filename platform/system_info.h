#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Raw facts about the machine from which the machine identification text is built.
// Everything goes through `SystemProbe`, so a test can build that text from fixed values.
namespace platform {

struct CpuidRegisters {
    std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
    bool operator==(const CpuidRegisters&) const = default;
};

// Processor numbers, ascending.
using CpuSet = std::vector<int>;

class SystemProbe {
  public:
    virtual ~SystemProbe() = default;
    virtual unsigned ProcessorCount() const = 0;
    // The processors this process may run on, and all processors of the system.
    virtual CpuSet ProcessAffinity() const = 0;
    virtual CpuSet SystemProcessors() const = 0;
    virtual bool SetAffinity(const CpuSet& processors) = 0;
    // Gives up the processor once, so that a changed affinity takes effect.
    virtual void Yield() = 0;
    // The registers of the CPUID instruction for a leaf (sub-leaf 0), on the processor the
    // calling thread runs on; all zero on processors without CPUID.
    virtual CpuidRegisters Cpuid(std::uint32_t leaf) const = 0;
    // The serial number of the first disk that reports one, trimmed; empty when none does.
    virtual std::string FirstDiskSerial() const = 0;
};

// The probe of the running machine.
class LinuxSystemProbe : public SystemProbe {
  public:
    // `sysRoot` stands for "/sys" (tests point it at a fake tree).
    explicit LinuxSystemProbe(std::string sysRoot = "/sys");
    unsigned ProcessorCount() const override;
    CpuSet ProcessAffinity() const override;
    CpuSet SystemProcessors() const override;
    bool SetAffinity(const CpuSet& processors) override;
    void Yield() override;
    CpuidRegisters Cpuid(std::uint32_t leaf) const override;
    std::string FirstDiskSerial() const override;

  private:
    std::string sys_root_;
};

// CPUID leaves 0, 1 and 3 of one processor.
struct ProcessorIds {
    int processor = 0;
    CpuidRegisters leaf0, leaf1, leaf3;
};

struct ProcessorSurvey {
    unsigned processor_count = 0;
    // False when the process may not run on every processor; nothing was read then.
    bool affinity_is_system_wide = false;
    // With one processor, its leaves read once; with several, one entry per processor
    // that the process could be moved to, in ascending order.
    std::vector<ProcessorIds> processors;
};

// Reads the CPUID leaves on each processor in turn by restricting the process to one
// processor at a time (yielding once after each move), and restores the process's
// affinity afterwards.
ProcessorSurvey SurveyProcessors(SystemProbe& probe);

// The first serial found under <sysRoot>/block/*/device/serial, then under
// <sysRoot>/class/nvme/*/serial, devices in name order; surrounding blanks trimmed. A
// serial counts only when it starts with a letter or digit.
std::string FindFirstDiskSerial(const std::string& sysRoot);

} // namespace platform
