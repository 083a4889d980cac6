#pragma once

#include "channel/payload_reader.h"
#include "channel/payload_writer.h"
#include "platform/text/gbk_text.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace login_panel {

// Message ids of the authentication conversation.
enum LoginMessageId : uint16_t {
    kLoginHello = 1,
    kLoginKeyRequest = 11,
    kLoginKey = 12,
    kLoginRequest = 10001,
    kLoginResult = 10002,
    kFileListRequest = 10005,
    kFileList = 10006,
    kFileRequest = 10007,
    kFileChunk = 10008,
};

// Local widths of the text fields, terminator included.
inline constexpr size_t kAccountWidth = 51;
inline constexpr size_t kPasswordWidth = 21;
inline constexpr size_t kSpareWidth = 64;
inline constexpr size_t kNicknameWidth = 21;
inline constexpr size_t kErrorMessageWidth = 101;
inline constexpr size_t kFileTagWidth = 16;
inline constexpr size_t kFileEntryNameWidth = 262;
inline constexpr size_t kChunkNameWidth = 260;
inline constexpr size_t kLongestKey = 32;
inline constexpr int kMostFileEntries = 50;

struct LoginRequestFields {
    int32_t area_id = 0;
    platform::GbkText account;  // at most 50 bytes
    platform::GbkText password; // at most 20 bytes
    int32_t platform_version = 0;
    int32_t local_value = 0;
    int32_t screen_width = 0;
    int32_t screen_height = 0;
};

struct LoginResultFields {
    uint8_t code = 0;
    int32_t N1 = 0;
    char T1[kAccountWidth] = {};
    char T2[kAccountWidth] = {};
    char T3[kAccountWidth] = {};
    char T4[kNicknameWidth] = {};
    uint8_t N2 = 0;
    int32_t N3to13[11] = {}; // N3, N4, N5..N8, N9..N13
    char errmsg[kErrorMessageWidth] = {};
    int32_t N14 = 0;
    int32_t N15 = 0;
};

struct FileEntry {
    char tag[kFileTagWidth] = {};
    int32_t compressed_size = 0;
    int32_t size = 0;
    uint16_t id = 0;
    char name[kFileEntryNameWidth] = {};
};

struct FileChunk {
    char name[kChunkNameWidth] = {};
    int32_t chunk_count = 0;
    int32_t chunk_index = 0;
    std::span<const uint8_t> data;
};

// Encoders write into `out`; decoders throw channel::PayloadError on a short payload or
// a field over its limit, so the caller drops the whole message.
void EncodeHello(channel::PayloadWriter& out);
void EncodeLoginRequest(channel::PayloadWriter& out, const LoginRequestFields& fields);
void EncodeFileListRequest(channel::PayloadWriter& out);
void EncodeFileRequest(channel::PayloadWriter& out, uint16_t fileId);

int32_t DecodeHelloAnswer(std::span<const uint8_t> payload);
std::vector<uint8_t> DecodeLoginKey(std::span<const uint8_t> payload);
LoginResultFields DecodeLoginResult(std::span<const uint8_t> payload);
std::vector<FileEntry> DecodeFileList(std::span<const uint8_t> payload);
FileChunk DecodeFileChunk(std::span<const uint8_t> payload);

} // namespace login_panel
