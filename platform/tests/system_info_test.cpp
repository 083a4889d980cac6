/*
 * Tests SurveyProcessors, which reads CPUID on each processor by restricting the process to that
 * processor alone. It also tests the Linux probe's reading of disk serials and online processors
 * from a sys-style folder. FakeProbe records every affinity change and yield, and answers CPUID
 * from the processor it is currently restricted to.
 */
#include "platform/system_info.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A machine described by fixed values; CPUID answers depend on the processor the probe
// was last restricted to.
class FakeProbe : public platform::SystemProbe {
  public:
    unsigned count = 4;
    platform::CpuSet affinity = {0, 1, 2, 3};
    platform::CpuSet system = {0, 1, 2, 3};
    // Processors that refuse a restriction to themselves alone.
    std::set<int> refused;
    // Every accepted affinity, in order, so that a test can check the final restore.
    std::vector<platform::CpuSet> changes;
    int yields = 0;
    std::string serial;

    unsigned ProcessorCount() const override { return count; }
    platform::CpuSet ProcessAffinity() const override { return affinity; }
    platform::CpuSet SystemProcessors() const override { return system; }
    bool SetAffinity(const platform::CpuSet& processors) override {
        if (processors.size() == 1 && refused.count(processors[0])) {
            return false;
        }
        changes.push_back(processors);
        affinity = processors;
        return true;
    }
    void Yield() override { ++yields; }
    platform::CpuidRegisters Cpuid(std::uint32_t leaf) const override {
        // A call made without a single-processor restriction reports processor 99. A value such as
        // 9901 would therefore expose a read made without pinning.
        auto cpu = static_cast<std::uint32_t>(affinity.size() == 1 ? affinity[0] : 99);
        // For processor 3 and leaf 1 this gives 3001 in edx and 301 in ecx; ebx is the same on
        // every processor.
        return {leaf, 0x756E6547, cpu * 100 + leaf, cpu * 1000 + leaf};
    }
    std::string FirstDiskSerial() const override { return serial; }
};

// Processor 2 refuses the restriction and is skipped, leaving 0, 1 and 3, each with its own
// values. The survey yields three times, once per processor read, and its last affinity change
// restores all four processors.
TEST(SystemInfo, EachProcessorIsReadOnItsOwnAndAffinityRestored) {
    FakeProbe probe;
    probe.refused = {2};
    platform::ProcessorSurvey survey = platform::SurveyProcessors(probe);
    EXPECT_EQ(survey.processor_count, 4u);
    EXPECT_TRUE(survey.affinity_is_system_wide);
    ASSERT_EQ(survey.processors.size(), 3u);
    int expectedCpus[] = {0, 1, 3};
    for (size_t i = 0; i < 3; ++i) {
        auto cpu = static_cast<std::uint32_t>(expectedCpus[i]);
        EXPECT_EQ(survey.processors[i].processor, expectedCpus[i]);
        EXPECT_EQ(survey.processors[i].leaf1.edx, cpu * 1000 + 1);
        EXPECT_EQ(survey.processors[i].leaf3.ecx, cpu * 100 + 3);
        EXPECT_EQ(survey.processors[i].leaf0.ebx, 0x756E6547u);
    }
    EXPECT_EQ(probe.yields, 3);
    EXPECT_EQ(probe.affinity, (platform::CpuSet{0, 1, 2, 3}));
    EXPECT_EQ(probe.changes.back(), (platform::CpuSet{0, 1, 2, 3}));
}

// A process already limited to fewer processors than the system has reads nothing and never
// changes its affinity.
TEST(SystemInfo, ARestrictedProcessReadsNothing) {
    FakeProbe probe;
    probe.affinity = {0, 1};
    platform::ProcessorSurvey survey = platform::SurveyProcessors(probe);
    EXPECT_FALSE(survey.affinity_is_system_wide);
    EXPECT_TRUE(survey.processors.empty());
    EXPECT_TRUE(probe.changes.empty());
}

// One processor is read where it runs: edx 1 is processor 0's leaf 1 (0*1000+1), and no affinity
// change is recorded.
TEST(SystemInfo, OneProcessorIsReadOnceWithoutMovingTheProcess) {
    FakeProbe probe;
    probe.count = 1;
    probe.affinity = probe.system = {0};
    platform::ProcessorSurvey survey = platform::SurveyProcessors(probe);
    ASSERT_EQ(survey.processors.size(), 1u);
    EXPECT_EQ(survey.processors[0].leaf1.edx, 1u);
    EXPECT_TRUE(probe.changes.empty());
}

// Runs on the real machine. It checks only that the original affinity is back and, when a survey
// ran, that it read something.
TEST(SystemInfo, RealMachineSurveyRestoresTheAffinity) {
    platform::LinuxSystemProbe probe;
    platform::CpuSet before = probe.ProcessAffinity();
    platform::ProcessorSurvey survey = platform::SurveyProcessors(probe);
    EXPECT_EQ(probe.ProcessAffinity(), before);
    EXPECT_GE(survey.processor_count, 1u);
    if (survey.affinity_is_system_wide) {
        EXPECT_FALSE(survey.processors.empty());
#if defined(__x86_64__)
        // Every x86-64 processor has leaf 1; its EDX reports the FPU in bit 0.
        EXPECT_EQ(survey.processors[0].leaf1.edx & 1u, 1u);
#endif
    }
}

// An empty tree gives "", and the padding around a serial is trimmed. Block devices are preferred
// to nvme entries, and sda comes before sdb. A serial that does not start with a letter or digit
// is skipped.
TEST(SystemInfo, DiskSerialComesFromTheFirstDiskThatHasOne) {
    TempDir sys;
    EXPECT_EQ(platform::FindFirstDiskSerial(sys.Folder()), "");
    sys.WriteFile("block/loop0/size", "0\n");
    sys.WriteFile("class/nvme/nvme0/serial", "S4EWNX0N123456      \n");
    EXPECT_EQ(platform::FindFirstDiskSerial(sys.Folder()), "S4EWNX0N123456");
    sys.WriteFile("block/sdb/device/serial", "  WD-WCC4N1234567\n");
    sys.WriteFile("block/sda/device/serial", "-bad start\n"); // not a letter or digit
    EXPECT_EQ(platform::FindFirstDiskSerial(sys.Folder()), "WD-WCC4N1234567");
    sys.WriteFile("block/sda/device/serial", "Z1D2\n");
    EXPECT_EQ(platform::FindFirstDiskSerial(sys.Folder()), "Z1D2");
    EXPECT_EQ(platform::LinuxSystemProbe(sys.Folder()).FirstDiskSerial(), "Z1D2");
}

// The online file holds ranges and single numbers. Unparsable content still yields a non-empty
// set.
TEST(SystemInfo, SystemProcessorsFollowTheOnlineList) {
    TempDir sys;
    sys.WriteFile("devices/system/cpu/online", "0-2,5,7-8\n");
    EXPECT_EQ(platform::LinuxSystemProbe(sys.Folder()).SystemProcessors(),
              (platform::CpuSet{0, 1, 2, 5, 7, 8}));
    sys.WriteFile("devices/system/cpu/online", "garbage");
    EXPECT_FALSE(platform::LinuxSystemProbe(sys.Folder()).SystemProcessors().empty());
}

} // namespace
