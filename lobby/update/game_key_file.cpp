/*
 * Parses a key file from a byte span with a PayloadReader. The 16-byte header is checked for magic
 * and size, and its count is bounded by the bytes left. Each entry is then read by ReadEntry. A
 * read past the end surfaces as a PayloadError, which is caught once around the whole parse and
 * becomes a refusal, so no partial KeyFile is returned.
 */
#include "lobby/update/game_key_file.h"

#include "channel/payload_error.h"
#include "channel/payload_reader.h"

namespace lobby::update {
namespace {

// Always returns false, so ReadEntry can return it directly; the reason is stored only when the
// caller passed a place for it.
bool Refuse(std::string* error, const std::string& reason) {
    if (error) {
        *error = reason;
    }
    return false;
}

// Reads one entry; false with the reason when it does not fit the rules of the format.
bool ReadEntry(channel::PayloadReader& reader, KeyFileEntry& entry, std::string* error) {
    entry.record_size = reader.ReadU32();
    entry.kind = reader.ReadU32();
    entry.file_size = reader.ReadU32();
    entry.fourth = reader.ReadU32();
    // Any kind other than 0 keeps only its fixed values. The rest of its record is skipped, and a
    // record_size of 16 or less skips nothing.
    if (entry.kind != 0) {
        if (entry.record_size > kEntryFixedBytes) {
            reader.Skip(entry.record_size - kEntryFixedBytes);
        }
        return true;
    }
    // For kind 0 the next entry is read from just after the name; record_size only bounds the
    // name's length here.
    reader.ReadBytes(entry.digest);
    std::uint32_t length = reader.ReadU32();
    // The 255 limit is tested first, and apart from the second test, so the subtraction below is
    // reached only with record_size at least 36.
    if (length > kMaxNameLength) {
        return Refuse(error, "name length " + std::to_string(length) + " above 255");
    }
    // A record_size of 40 leaves 40 - 36 = 4 bytes for the name, so a length of 5 is refused.
    if (entry.record_size < kFileEntryBytesBeforeName ||
        length > entry.record_size - kFileEntryBytesBeforeName) {
        return Refuse(error, "name length " + std::to_string(length) + " beyond record size " +
                                 std::to_string(entry.record_size));
    }
    // A name that would run past the received bytes throws PayloadError here and is refused as an
    // entry cut short.
    auto name = reader.TakeBytes(length);
    entry.name.assign(name.begin(), name.end());
    return true;
}

} // namespace

std::optional<KeyFile> ParseKeyFile(std::span<const std::uint8_t> bytes, std::string* error) {
    KeyFile file;
    channel::PayloadReader reader(bytes);
    try {
        file.header.magic = reader.ReadU32();
        file.header.header_size = reader.ReadU32();
        file.header.third = reader.ReadU32();
        file.header.count = reader.ReadU32();
        if (file.header.magic != kKeyFileMagic) {
            Refuse(error, "wrong magic");
            return std::nullopt;
        }
        if (file.header.header_size != kKeyFileHeaderSize) {
            Refuse(error, "wrong header size " + std::to_string(file.header.header_size));
            return std::nullopt;
        }
        // Every entry takes at least its fixed values, so the bytes received bound the
        // count before anything is reserved for it.
        if (file.header.count > reader.Remaining() / kEntryFixedBytes) {
            Refuse(error, "entry count " + std::to_string(file.header.count) +
                              " beyond the bytes received");
            return std::nullopt;
        }
        file.entries.reserve(file.header.count);
        for (std::uint32_t i = 0; i < file.header.count; ++i) {
            KeyFileEntry entry;
            if (!ReadEntry(reader, entry, error)) {
                return std::nullopt;
            }
            file.entries.push_back(std::move(entry));
        }
    } catch (const channel::PayloadError&) {
        Refuse(error, "key file ends inside an entry");
        return std::nullopt;
    }
    return file;
}

} // namespace lobby::update
