/*
 * Converts the saved-accounts file to and from SavedAccount entries and keeps the list between a
 * load and a save. The current form is a 16-byte header of four little-endian words, then
 * fixed-size records: each a 4-byte payload length and a block holding the serialised entry,
 * enciphered with the hardware code as key. Input without that header is read as the older form,
 * whose records hold zlib-compressed 268-byte fixed entries. A bad record is refused with its
 * index and a reason and later records are still read, but a cut-short tail ends decoding.
 * SavedAccountsStore ties this to one path: Load replaces the list, Remember and Forget edit it,
 * and Save writes the current form.
 */
#include "login_panel/saved_accounts/saved_accounts_file.h"

#include "channel/payload_reader.h"
#include "channel/payload_writer.h"
#include "login_panel/saved_accounts/saved_accounts_cipher.h"
#include "platform/file_io.h"

#include <zlib.h>

#include <cstring>

namespace login_panel {
namespace {

// Little-endian; the caller keeps offset + 4 within bytes.
uint32_t U32At(std::string_view bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + static_cast<size_t>(i)]);
    }
    return value;
}

void AppendU32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

bool HasHeader(std::string_view bytes) {
    // The second word must equal the header size itself and the fourth must be zero. Any mismatch
    // makes the input read as the older form.
    return bytes.size() >= kSavedAccountsHeaderSize && U32At(bytes, 0) == kSavedAccountsMagic &&
           U32At(bytes, 4) == kSavedAccountsHeaderSize && U32At(bytes, 8) == kSavedAccountsStamp &&
           U32At(bytes, 12) == 0;
}

size_t RoundUpToBlock(size_t n) {
    // 13 rounds up to 16, 16 stays 16, and 0 stays 0.
    return (n + SavedAccountsCipher::kBlockSize - 1) / SavedAccountsCipher::kBlockSize *
           SavedAccountsCipher::kBlockSize;
}

// A text as its fixed field would hold it: up to the first NUL.
platform::GbkText FieldText(std::string text) {
    // Bytes after an embedded NUL are dropped, as a fixed field would lose them.
    text.resize(strnlen(text.c_str(), text.size()));
    return platform::GbkText::FromBytes(std::move(text));
}

std::string LengthRefusal(uint32_t n) {
    return "record length " + std::to_string(n) + " is not between 1 and 512";
}

// One record of the current form; an empty reason on success.
std::string DecodeRecord(std::string_view record, const SavedAccountsCipher& cipher,
                         SavedAccount& out) {
    uint32_t n = U32At(record, 0);
    // Lengths the block cannot hold are refused before the record is sliced.
    if (n == 0 || n > kSavedAccountBlockSize) {
        return LengthRefusal(n);
    }
    // Whole blocks covering n are deciphered: n = 37 deciphers 40 bytes, and the reader below sees
    // only 37.
    std::vector<uint8_t> block(record.begin() + 4, record.begin() + 4 + RoundUpToBlock(n));
    cipher.Decipher(block);
    try {
        channel::PayloadReader reader(std::span<const uint8_t>(block.data(), n));
        SavedAccount entry;
        entry.save_password = reader.ReadI32();
        // Each packed string is limited to its field size minus one, so a decoded entry also
        // passes FitsFields.
        entry.account = FieldText(reader.ReadPackedString(SavedAccount::kAccountField - 1));
        entry.password = FieldText(reader.ReadPackedString(SavedAccount::kPasswordField - 1));
        entry.third = FieldText(reader.ReadPackedString(SavedAccount::kThirdField - 1));
        // Bytes left unread within n mean the payload does not match its length word.
        if (!reader.AtEnd()) {
            return "the entry is shorter than its record length";
        }
        out = std::move(entry);
        return {};
    } catch (const channel::PayloadError&) {
        return "the entry does not decode (damaged, or written on another machine)";
    }
}

// Inflates at most `limit` bytes; false when the stream is damaged, incomplete or longer.
bool Inflate(std::string_view compressed, size_t limit, std::vector<uint8_t>& out) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return false;
    }
    out.assign(limit + 1, 0); // one byte more tells a stream that is too long
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    // With a single Z_FINISH call, Z_STREAM_END comes only when the whole stream fits in limit + 1
    // bytes; larger output stops short of the end and gives false. A stream of exactly limit + 1
    // bytes still returns true, and the caller's size check refuses it.
    int result = inflate(&stream, Z_FINISH);
    size_t produced = stream.total_out;
    inflateEnd(&stream);
    out.resize(produced);
    return result == Z_STREAM_END;
}

// A fixed NUL-terminated field of the older entry; false when it has no terminator.
bool LegacyField(const uint8_t* field, size_t width, platform::GbkText& out) {
    // The NUL must fall inside the field: a 128-byte account field with no zero byte is refused.
    const void* end = std::memchr(field, 0, width);
    if (!end) {
        return false;
    }
    out = platform::GbkText::FromBytes(
        std::string(reinterpret_cast<const char*>(field),
                    static_cast<size_t>(static_cast<const uint8_t*>(end) - field)));
    return true;
}

std::string DecodeLegacyRecord(std::string_view record, SavedAccount& out) {
    uint32_t n = U32At(record, 0);
    if (n == 0 || n > kSavedAccountBlockSize) {
        return LengthRefusal(n);
    }
    std::vector<uint8_t> entry;
    if (!Inflate(record.substr(4, n), kLegacyEntrySize, entry)) {
        return "the compressed entry is damaged";
    }
    if (entry.size() != kLegacyEntrySize) {
        return "the entry inflates to " + std::to_string(entry.size()) + " bytes, not 268";
    }
    SavedAccount decoded;
    // The save-password word is little-endian, like the header words of the current form.
    decoded.save_password = static_cast<int32_t>(
        U32At(std::string_view(reinterpret_cast<const char*>(entry.data()), 4), 0));
    // The offsets follow from the widths: 4 + 128 = 132, 132 + 128 = 260, and 260 + 8 = 268, the
    // whole entry.
    if (!LegacyField(entry.data() + 4, SavedAccount::kAccountField, decoded.account) ||
        !LegacyField(entry.data() + 132, SavedAccount::kPasswordField, decoded.password) ||
        !LegacyField(entry.data() + 260, SavedAccount::kThirdField, decoded.third)) {
        return "a text of the entry is longer than its field";
    }
    out = std::move(decoded);
    return {};
}

} // namespace

SavedAccountsContent DecodeSavedAccounts(std::string_view bytes, std::string_view hardware_code) {
    SavedAccountsContent content;
    // No header means the older form. Empty input also lands here and decodes to no entries and no
    // refusals.
    content.legacy = !HasHeader(bytes);
    // The cipher is built for both forms, but only the current form uses it.
    SavedAccountsCipher cipher(hardware_code);
    size_t offset = content.legacy ? 0 : kSavedAccountsHeaderSize;
    // index counts records from 0 after any header; refusals report this index.
    for (size_t index = 0; offset < bytes.size(); ++index, offset += kSavedAccountRecordSize) {
        // A partial trailing record is refused and ends the loop, since nothing after it can be a
        // whole record.
        if (bytes.size() - offset < kSavedAccountRecordSize) {
            content.refused.push_back({index, "the record is cut short"});
            break;
        }
        std::string_view record = bytes.substr(offset, kSavedAccountRecordSize);
        SavedAccount entry;
        std::string reason = content.legacy ? DecodeLegacyRecord(record, entry)
                                            : DecodeRecord(record, cipher, entry);
        // A refused record leaves content.entries unchanged, and the loop moves on to the next
        // record.
        if (reason.empty()) {
            content.entries.push_back(std::move(entry));
        } else {
            content.refused.push_back({index, std::move(reason)});
        }
    }
    return content;
}

std::string EncodeSavedAccounts(const std::vector<SavedAccount>& entries,
                                std::string_view hardware_code, size_t* skipped) {
    // Always writes the current form, so saving a store that loaded an older-form file converts
    // it.
    std::string file;
    AppendU32(file, kSavedAccountsMagic);
    AppendU32(file, kSavedAccountsHeaderSize);
    AppendU32(file, kSavedAccountsStamp);
    AppendU32(file, 0);
    SavedAccountsCipher cipher(hardware_code);
    size_t left = 0;
    for (const SavedAccount& entry : entries) {
        // An entry that overflows a field is left out and counted, and the rest of the file is
        // still written.
        if (!entry.FitsFields()) {
            ++left;
            continue;
        }
        channel::PayloadWriter writer(kSavedAccountBlockSize);
        writer.WriteI32(entry.save_password);
        writer.WritePackedString(entry.account.Bytes());
        writer.WritePackedString(entry.password.Bytes());
        writer.WritePackedString(entry.third.Bytes());
        std::span<const uint8_t> serialised = writer.Payload();
        std::vector<uint8_t> block(kSavedAccountBlockSize, 0);
        std::memcpy(block.data(), serialised.data(), serialised.size());
        // Only the payload rounded up to whole blocks is enciphered, and the rest of the block
        // stays zero. Decoding reads only that rounded length. The rounded size is always a block
        // multiple, so Encipher cannot refuse it.
        cipher.Encipher(std::span<uint8_t>(block.data(), RoundUpToBlock(serialised.size())));
        AppendU32(file, static_cast<uint32_t>(serialised.size()));
        file.append(reinterpret_cast<const char*>(block.data()), block.size());
    }
    if (skipped) {
        *skipped = left;
    }
    return file;
}

SavedAccountsStore::SavedAccountsStore(std::string nativePath, std::string hardware_code)
    : path_(std::move(nativePath)), hardware_code_(std::move(hardware_code)) {}

SavedAccountsContent SavedAccountsStore::Load() {
    SavedAccountsContent content;
    // A file that cannot be read leaves the content empty, and the list becomes empty.
    if (auto bytes = platform::ReadWholeFile(path_)) {
        content = DecodeSavedAccounts(*bytes, hardware_code_);
    }
    // Building through SavedAccountList collapses duplicate accounts, and the later entry wins.
    list_ = SavedAccountList(content.entries);
    forgotten_ = false;
    return content;
}

bool SavedAccountsStore::Remember(int32_t save_password, const platform::GbkText& account,
                                  const platform::GbkText& password) {
    return list_.Remember(save_password, account, password);
}

bool SavedAccountsStore::Forget(const platform::GbkText& account) {
    bool removed = list_.Forget(account);
    // The flag stays set until a save succeeds, so a failed save still writes on the next try.
    forgotten_ = forgotten_ || removed;
    return removed;
}

bool SavedAccountsStore::Save() {
    // An empty list with nothing forgotten writes nothing, so no file is created just to be empty.
    // A list emptied by Forget is still written, as a bare header.
    if (list_.empty() && !forgotten_) {
        return true;
    }
    if (!platform::WriteFileAtomic(path_, EncodeSavedAccounts(list_.entries(), hardware_code_),
                                   0600)) {
        return false;
    }
    // Cleared only after the write has succeeded.
    forgotten_ = false;
    return true;
}

} // namespace login_panel
