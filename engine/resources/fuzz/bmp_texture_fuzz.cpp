// Feeds arbitrary bytes to the bmp texture decoder: it must refuse or decode, never read
// out of bounds, overflow or leak. A decoded texture must respect the row rule.
#include <cstdlib>

#include "engine/resources/texture_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto texture = engine::DecodeBmp({data, size});
    if (texture && (texture->Width() <= 0 || texture->Height() <= 0 ||
                    std::size_t(texture->Pitch()) !=
                        engine::Texture::PitchFor(std::uint32_t(texture->Width())))) {
        std::abort();
    }
    return 0;
}
