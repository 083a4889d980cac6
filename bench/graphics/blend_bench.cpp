// The painter's normal blend against pixman's OVER (a8r8g8b8 onto x8r8g8b8) at three
// sizes and three kinds of source, and fully opaque rows against memcpy.
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

#include "bench/graphics/bench_timer.h"
#include "engine/graphics/pixel_blend.h"
#include "engine/resources/texture.h"

namespace {

using engine::Texture;
namespace blend = engine::blend;

struct Size {
    int width, height;
};

// UiMix imitates skin pictures, RandomAlpha draws each pixel's alpha on its own, and Opaque keeps
// alpha at 255.
enum class SourceKind { UiMix, RandomAlpha, Opaque };

const char* NameOf(SourceKind kind) {
    switch (kind) {
    case SourceKind::UiMix:
        return "ui mix";
    case SourceKind::RandomAlpha:
        return "random alpha";
    case SourceKind::Opaque:
        return "opaque";
    }
    return "";
}

// Alpha of a typical skin picture: runs of transparent, opaque and soft-edged pixels.
std::uint32_t NextAlpha(SourceKind kind, std::mt19937& random, int& runLeft, int& runKind) {
    if (kind == SourceKind::Opaque) {
        return 255;
    }
    if (kind == SourceKind::RandomAlpha) {
        return random() & 0xFF;
    }
    // runLeft and runKind carry state between calls: when a run is used up, a new one of 1 to 48
    // pixels starts, transparent with chance 2 in 10, opaque 6 in 10 and soft-edged 2 in 10.
    if (runLeft-- <= 0) {
        runLeft = int(random() % 48) + 1;
        const std::uint32_t pick = random() % 10;
        runKind = pick < 2 ? 0 : pick < 8 ? 1 : 2;
    }
    // Soft-edged pixels get alpha 1 to 254, never fully transparent or fully opaque.
    return runKind == 0 ? 0 : runKind == 1 ? 255 : 1 + random() % 254;
}

// A source texture of the kind; `premultiplied` gives pixman's form of the same picture.
std::unique_ptr<Texture> MakeSource(Size size, SourceKind kind, bool premultiplied) {
    auto texture = Texture::Create(std::uint32_t(size.width), std::uint32_t(size.height));
    // A fixed seed, and premultiplying draws no random numbers, so both forms of a picture get the
    // same alpha and colour sequence and ours and pixman's sources hold one picture.
    std::mt19937 random(7);
    int runLeft = 0, runKind = 0;
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const std::uint32_t alpha = NextAlpha(kind, random, runLeft, runKind);
            std::uint32_t colour = random() & 0x00FFFFFF;
            if (premultiplied) {
                std::uint32_t scaled = 0;
                // Each of the three colour bytes is scaled by alpha/255 with integer division;
                // colour byte 200 at alpha 128 gives 25600 / 255 = 100.
                for (int shift = 0; shift < 24; shift += 8) {
                    scaled |= (((colour >> shift) & 0xFF) * alpha / 255) << shift;
                }
                colour = scaled;
            }
            texture->Row(y)[x] = (alpha << 24) | colour;
        }
    }
    return texture;
}

std::unique_ptr<Texture> MakeDestination(Size size) {
    auto texture = Texture::Create(std::uint32_t(size.width), std::uint32_t(size.height));
    std::mt19937 random(11);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            // Alpha is forced to 255, so the destination is opaque, as the x8r8g8b8 form given to
            // pixman assumes.
            texture->Row(y)[x] = 0xFF000000u | (random() & 0x00FFFFFF);
        }
    }
    return texture;
}

using BlockBlend = void (*)(const blend::Block&, const blend::Params&);

// Ours as the painter calls it: one block per frame.
std::function<void()> Ours(BlockBlend blockBlend, const Texture& source, Texture& destination) {
    // The textures are captured by reference, so they must outlive every call of the returned
    // function.
    return [blockBlend, &source, &destination] {
        const blend::Block block{destination.Pixels(),
                                 std::size_t(destination.Pitch()),
                                 source.Pixels(),
                                 std::size_t(source.Pitch()),
                                 std::size_t(source.Width()),
                                 std::size_t(source.Height())};
        blockBlend(block, blend::Params{});
    };
}

struct PixmanImage {
    pixman_image_t* image;
    // Holds one reference to the image and drops it in the destructor; copying is disabled so that
    // the reference is dropped only once.
    explicit PixmanImage(pixman_image_t* made) : image(made) {}
    ~PixmanImage() { pixman_image_unref(image); }
    PixmanImage(const PixmanImage&) = delete;
    PixmanImage& operator=(const PixmanImage&) = delete;
};

// pixman's OVER of a premultiplied a8r8g8b8 picture onto an x8r8g8b8 one.
class PixmanOver {
  public:
    // pixman_image_create_bits wraps the textures' own pixel memory, so the composite writes
    // straight into `destination`, and both textures must outlive this object.
    PixmanOver(Texture& source, Texture& destination)
        : source_(Wrap(PIXMAN_a8r8g8b8, source)), destination_(Wrap(PIXMAN_x8r8g8b8, destination)),
          width_(source.Width()), height_(source.Height()) {}
    void operator()() const {
        // Source at 0,0 onto destination at 0,0, no mask, over the source's full width and height.
        pixman_image_composite32(PIXMAN_OP_OVER, source_.image, nullptr, destination_.image, 0, 0,
                                 0, 0, 0, 0, width_, height_);
    }

  private:
    static pixman_image_t* Wrap(pixman_format_code_t format, Texture& texture) {
        return pixman_image_create_bits(format, texture.Width(), texture.Height(), texture.Pixels(),
                                        int(texture.PitchBytes()));
    }
    PixmanImage source_, destination_;
    int width_, height_;
};

std::function<void()> Memcpy(const Texture& source, Texture& destination) {
    return [&source, &destination] {
        for (int y = 0; y < source.Height(); ++y) {
            // Copies row by row through Row(y), width times 4 bytes, so any space between rows is
            // left untouched.
            std::memcpy(destination.Row(y), source.Row(y), std::size_t(source.Width()) * 4);
        }
    };
}

std::string Label(const char* path, Size size, SourceKind kind) {
    char text[96];
    std::snprintf(text, sizeof text, "%s %dx%d %s", path, size.width, size.height, NameOf(kind));
    return text;
}

} // namespace

int main() {
    std::printf(
        "blend_bench: normal blend, frame alpha 255, no tint; each line times ours and the\n"
        "reference in 31 alternating rounds of thread processor time: medians, and the median of "
        "the round ratios\n");
    std::printf("fastest path on this processor: %s\n\n", blend::BlendPathName());
    const Size sizes[] = {{64, 64}, {256, 256}, {1024, 768}};
    for (SourceKind kind : {SourceKind::UiMix, SourceKind::RandomAlpha, SourceKind::Opaque}) {
        for (Size size : sizes) {
            // Ours and pixman each blend onto their own destination; both destinations come from
            // the same seed, so they start equal.
            auto ours = MakeSource(size, kind, false);
            auto theirs = MakeSource(size, kind, true);
            auto destination = MakeDestination(size);
            auto pixmanDestination = MakeDestination(size);
            const PixmanOver pixman(*theirs, *pixmanDestination);
            // The first entry pairs BlendBlock with the name BlendPathName reports, as printed at
            // the top; the other two time the sse2 and scalar functions directly.
            const struct {
                const char* name;
                BlockBlend blend;
            } paths[] = {{blend::BlendPathName(), blend::BlendBlock},
                         {"sse2", blend::BlendBlockSse2},
                         {"scalar", blend::BlendBlockScalar}};
            for (const auto& path : paths) {
                // Each path gets its own ComparePaired run against the same pixman object, so its
                // call counts are sized afresh.
                bench::PrintComparison(Label(path.name, size, kind),
                                       bench::ComparePaired(Ours(path.blend, *ours, *destination),
                                                            [&pixman] { pixman(); }),
                                       "pixman");
            }
        }
        std::printf("\n");
    }
    std::printf("fully opaque rows against memcpy of the same rows\n");
    for (Size size : sizes) {
        // An opaque source blended onto one destination, against memcpy of the same rows into
        // another; ComparePaired sizes each side's call count on its own.
        auto source = MakeSource(size, SourceKind::Opaque, false);
        auto destination = MakeDestination(size);
        auto copyDestination = MakeDestination(size);
        bench::PrintComparison(Label(blend::BlendPathName(), size, SourceKind::Opaque),
                               bench::ComparePaired(Ours(blend::BlendBlock, *source, *destination),
                                                    Memcpy(*source, *copyDestination)),
                               "memcpy");
    }
    return 0;
}
