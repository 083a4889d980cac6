/*
 * Encodes the client's login requests and decodes the server's answers through
 * channel::PayloadWriter and PayloadReader. Each message is a flat run of fixed-width integers and
 * packed strings, written or read strictly in wire order. The only length check before writing is
 * the one in EncodeLoginRequest, so a refused request throws with out untouched. Decoders check
 * each length or count they read before taking bytes or allocating, and they let reader errors
 * propagate.
 */
#include "login_panel/login_messages.h"

namespace login_panel {

using channel::PayloadError;
using channel::PayloadReader;
using channel::PayloadWriter;

void EncodeHello(PayloadWriter& out) {
    out.WriteI32(1);
}

void EncodeLoginRequest(PayloadWriter& out, const LoginRequestFields& fields) {
    // The widths include a terminator, so an account may have at most 50 bytes and a password at
    // most 20. A 51-byte account throws here before anything is written.
    if (fields.account.Size() >= kAccountWidth || fields.password.Size() >= kPasswordWidth) {
        throw PayloadError(PayloadError::Kind::kTextTooLong, "account or password too long");
    }
    // The order below is the wire layout and must not change; the literal zeros and the empty
    // packed string are fields this client sends blank.
    out.WriteU8(0);
    out.WriteU8(0);
    out.WriteI32(fields.area_id);
    out.WritePackedString(fields.account.Bytes());
    out.WritePackedString(fields.password.Bytes());
    out.WritePackedString("");
    out.WriteI32(fields.platform_version);
    out.WriteI32(fields.local_value);
    out.WriteU8(0);
    out.WriteI32(0);
    out.WriteI32(fields.screen_width);
    out.WriteI32(fields.screen_height);
    out.WriteI32(0);
}

void EncodeFileListRequest(PayloadWriter& out) {
    out.WriteI32(0);
}

void EncodeFileRequest(PayloadWriter& out, uint16_t fileId) {
    out.WriteU16(fileId);
}

int32_t DecodeHelloAnswer(std::span<const uint8_t> payload) {
    PayloadReader in(payload);
    return in.ReadI32();
}

std::vector<uint8_t> DecodeLoginKey(std::span<const uint8_t> payload) {
    PayloadReader in(payload);
    uint8_t length = in.ReadU8();
    // A length byte of up to 32 is accepted, and 33 or more throws before any bytes are taken.
    if (length > kLongestKey) {
        throw PayloadError(PayloadError::Kind::kTextTooLong, "key longer than 32 bytes");
    }
    auto bytes = in.TakeBytes(length);
    return {bytes.begin(), bytes.end()};
}

LoginResultFields DecodeLoginResult(std::span<const uint8_t> payload) {
    PayloadReader in(payload);
    LoginResultFields result;
    result.code = in.ReadU8();
    result.N1 = in.ReadI32();
    in.ReadPackedString(result.T1);
    in.ReadPackedString(result.T2);
    in.ReadPackedString(result.T3);
    in.ReadPackedString(result.T4);
    result.N2 = in.ReadU8();
    for (int32_t& value : result.N3to13) {
        value = in.ReadI32();
    }
    in.ReadPackedString(result.errmsg);
    result.N14 = in.ReadI32();
    result.N15 = in.ReadI32();
    return result;
}

std::vector<FileEntry> DecodeFileList(std::span<const uint8_t> payload) {
    PayloadReader in(payload);
    int16_t count = in.ReadI16();
    if (count < 0 || count > kMostFileEntries) {
        throw PayloadError(PayloadError::Kind::kTextTooLong, "file list count out of range");
    }
    // The count is checked first, so a count of 51 or a negative one throws before the vector is
    // allocated, and a count of 0 yields an empty list.
    std::vector<FileEntry> entries(static_cast<size_t>(count));
    for (FileEntry& entry : entries) {
        in.ReadPackedString(entry.tag);
        entry.compressed_size = in.ReadI32();
        entry.size = in.ReadI32();
        entry.id = in.ReadU16();
        in.ReadPackedString(entry.name);
    }
    return entries;
}

FileChunk DecodeFileChunk(std::span<const uint8_t> payload) {
    PayloadReader in(payload);
    FileChunk chunk;
    in.ReadPackedString(chunk.name);
    chunk.chunk_count = in.ReadI32();
    chunk.chunk_index = in.ReadI32();
    uint16_t length = in.ReadU16();
    // data is a view into payload, so the chunk's bytes stay usable only while the payload buffer
    // does; the 16-bit length caps a chunk at 65535 bytes.
    chunk.data = in.TakeBytes(length);
    return chunk;
}

} // namespace login_panel
