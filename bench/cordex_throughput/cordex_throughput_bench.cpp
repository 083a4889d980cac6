// Loopback throughput of 1 KiB frames through two Cordex links against two plain
// blocking sockets, in alternating rounds of the same run. The ratio tells what the
// library's event thread, locking and queueing cost next to the bare kernel path.

#include "bench/side_by_side.h"
#include "blocking_socket_pair.h"
#include "cordex_link_pair.h"

#include <cstdio>
#include <vector>

namespace {

constexpr std::size_t kFrameSize = 1024;
constexpr long kFramesPerRound = 16384; // 16 MiB a round
constexpr int kRounds = 21;

std::vector<std::uint8_t> Frame() {
    std::vector<std::uint8_t> frame(kFrameSize);
    frame[0] = static_cast<std::uint8_t>(kFrameSize - 4); // a frame header, then payload
    frame[1] = static_cast<std::uint8_t>((kFrameSize - 4) >> 8);
    for (std::size_t i = 4; i < frame.size(); ++i) {
        frame[i] = static_cast<std::uint8_t>(i * 37);
    }
    return frame;
}

} // namespace

int main() {
    std::string error;
    auto cordex = CordexLinkPair::Open(CORDEX_PATH, &error);
    if (!cordex) {
        std::fprintf(stderr, "Cordex links: %s\n", error.c_str());
        return 2;
    }
    auto plain = BlockingSocketPair::Open(&error);
    if (!plain) {
        std::fprintf(stderr, "plain sockets: %s\n", error.c_str());
        return 2;
    }
    const std::vector<std::uint8_t> frame = Frame();
    bool failed = false;
    const auto through_cordex = [&](long count) { failed |= !cordex->Transfer(frame, count); };
    const auto through_plain = [&](long count) { failed |= !plain->Transfer(frame, count); };
    const bench::SideBySide result =
        bench::RoundTimer(kRounds, kFramesPerRound).Compare(through_cordex, through_plain);
    if (failed) {
        std::fprintf(stderr, "a transfer failed or timed out\n");
        return 1;
    }
    const auto mib_per_s = [](double ns_per_frame) {
        return static_cast<double>(kFrameSize) * 1e9 / ns_per_frame / (1024.0 * 1024.0);
    };
    std::printf("1 KiB frames over loopback, %ld frames a round, median of %d alternating "
                "rounds\n",
                kFramesPerRound, kRounds);
    std::printf("Cordex links %8.1f ns/frame (%7.1f MiB/s)   blocking socket pair %8.1f "
                "ns/frame (%7.1f MiB/s)   ratio %.3f\n",
                result.measured_ns, mib_per_s(result.measured_ns), result.reference_ns,
                mib_per_s(result.reference_ns), result.Ratio());
    return 0;
}
