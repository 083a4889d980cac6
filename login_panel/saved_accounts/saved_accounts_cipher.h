#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace login_panel {

// The block cipher of "Userinfo.dat": DES in ECB mode with the standard tables, but with
// the bits of every byte numbered from the least significant one (also for the S-box
// outputs). A key of up to 8 bytes gives single DES; a longer one (at most 16 bytes are
// used) gives two-key triple DES, encipher-decipher-encipher.
//
// The key is the machine identification text, so this keeps a copied file from opening on
// another machine; it is no protection against anyone who can read this machine's values.
class SavedAccountsCipher {
  public:
    static constexpr size_t kBlockSize = 8;

    explicit SavedAccountsCipher(std::string_view key);

    // In place over whole blocks; false (data untouched) when the size is not a multiple
    // of the block size.
    bool Encipher(std::span<uint8_t> data) const;
    bool Decipher(std::span<uint8_t> data) const;

  private:
    using Bits48 = std::array<uint8_t, 48>;
    using Schedule = std::array<Bits48, 16>;

    static Schedule MakeSchedule(const uint8_t* key8);
    static void RunBlock(uint8_t* block, const Schedule& schedule, bool encipher);

    Schedule first_{};
    Schedule second_{};
    bool triple_ = false;
};

} // namespace login_panel
