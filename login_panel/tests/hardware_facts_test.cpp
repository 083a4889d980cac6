/*
 * Checks how GatherHardwareFacts picks one processor's CPUID values and how HardwareCode turns the
 * gathered facts into text, using FixedProbe, a probe that answers CPUID from a fixed table per
 * processor. The probe changes its current processor only when it is pinned to exactly one, so
 * each CPUID answer follows the last single-processor affinity the gatherer set. The expected
 * codes are a leading character, three 8-digit lowercase hex fields and a 16-character serial
 * field.
 */
#include "login_panel/hardware_code.h"

#include "platform/system_info.h"

#include <gtest/gtest.h>

#include <map>

using login_panel::GatherHardwareFacts;
using login_panel::HardwareCode;

namespace {

// A machine whose processors answer CPUID with fixed values, one set per processor.
class FixedProbe : public platform::SystemProbe {
  public:
    // Keyed by processor, then by CPUID leaf; Cpuid uses at(), so asking for a leaf the table
    // lacks throws std::out_of_range.
    std::map<int, std::map<uint32_t, platform::CpuidRegisters>> leaves;
    platform::CpuSet affinity;
    std::string serial;
    int current = 0;

    // The processor count is the number of processors in the table, not the affinity size.
    unsigned ProcessorCount() const override { return static_cast<unsigned>(leaves.size()); }
    platform::CpuSet ProcessAffinity() const override { return affinity; }
    platform::CpuSet SystemProcessors() const override {
        platform::CpuSet all;
        for (auto& [cpu, _] : leaves) {
            all.push_back(cpu);
        }
        return all;
    }
    // Only a set of exactly one processor moves current; a wider set is accepted and changes
    // nothing.
    bool SetAffinity(const platform::CpuSet& set) override {
        if (set.size() == 1) {
            current = set[0];
        }
        return true;
    }
    void Yield() override {}
    platform::CpuidRegisters Cpuid(uint32_t leaf) const override {
        return leaves.at(current).at(leaf);
    }
    std::string FirstDiskSerial() const override { return serial; }
};

platform::CpuidRegisters Regs(uint32_t eax, uint32_t ebx, uint32_t ecx, uint32_t edx) {
    return {eax, ebx, ecx, edx};
}

} // namespace

TEST(HardwareFacts,
     ALaterProcessorReplacesTheKeptSetOnlyWhenAllValuesAreAtLeastAndTheFourthGreater) {
    FixedProbe probe;
    probe.leaves[0] = {
        {0, Regs(0, 0x756E6547, 0, 0)}, {1, Regs(0x10, 0, 0, 0x20)}, {3, Regs(0, 0, 5, 0x30)}};
    // Larger in every value: replaces.
    probe.leaves[1] = {
        {0, Regs(0, 0x756E6547, 0, 0)}, {1, Regs(0x11, 0, 0, 0x21)}, {3, Regs(0, 0, 6, 0x31)}};
    // Larger fourth but a smaller first value: does not replace.
    probe.leaves[2] = {
        {0, Regs(0, 0x756E6547, 0, 0)}, {1, Regs(0x12, 0, 0, 0x1F)}, {3, Regs(0, 0, 9, 0x40)}};
    probe.affinity = {0, 1, 2};
    probe.serial = "S123";
    auto facts = GatherHardwareFacts(probe);
    EXPECT_EQ(facts.processor_count, 3);
    // Traced: processor 1 is larger in every value and replaces processor 0; processor 2's leaf-1
    // EDX is 0x1F against the kept 0x21, so it does not replace. The fields are then 0x21, 0x11
    // and 0x31, and the serial is padded on the left to 16 characters.
    EXPECT_EQ(HardwareCode(facts), "3000000210000001100000031" + std::string(12, ' ') + "S123");
}

TEST(HardwareFacts, ARestrictedProcessLeavesTheProcessorValuesZero) {
    FixedProbe probe;
    probe.leaves[0] = {
        {0, Regs(0, 0x756E6547, 0, 0)}, {1, Regs(1, 0, 0, 2)}, {3, Regs(0, 0, 0, 3)}};
    probe.leaves[1] = probe.leaves[0];
    // Only processor 1 of the two is allowed to the process, so only the count survives and every
    // processor field stays zero.
    probe.affinity = {1};
    auto facts = GatherHardwareFacts(probe);
    EXPECT_EQ(HardwareCode(facts), "2" + std::string(24, '0') + std::string(16, '0'));
}

TEST(HardwareFacts, OneProcessorUsesTheVendorByte) {
    FixedProbe probe;
    probe.leaves[0] = {
        {0, Regs(0, 0x68747541, 0, 0)}, {1, Regs(0xA, 0, 0, 0xB)}, {3, Regs(0, 0, 0, 0xC)}};
    probe.affinity = {0};
    auto facts = GatherHardwareFacts(probe);
    // With a single processor the leading character is not the count digit seen in the other two
    // tests.
    EXPECT_EQ(HardwareCode(facts).substr(0, 25), "A0000000b0000000a0000000c");
}
