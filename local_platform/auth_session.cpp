/*
 * Carries one client through the authentication conversation without touching sockets. OnMessage
 * routes each deciphered message and appends replies, and a false from it ends the connection. The
 * order is kept by three pieces of state: a hello with version 1 sets greeted_, a key request
 * after that sets keyed_, a successful login fills account_, and the file-list and file requests
 * need account_. Wire texts are GBK and account data is UTF-8, converted at each boundary. A reply
 * that brings a new key carries it in key_after so the caller switches cipher only after sending
 * that reply.
 */
#include "local_platform/auth_session.h"

#include "local_platform/wire.h"
#include "platform/text/code_page.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>

namespace local_platform {
namespace {

// Account names come from the client: a line break or an escape sequence in one must not
// forge or hide log lines.
std::string PrintableForLog(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        // Control bytes and DEL become \xNN, e.g. a line feed becomes \x0A; the 5-byte buffer
        // holds those four characters and the terminator.
        if (c < 0x20 || c == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

constexpr size_t kKeyLength = 32;

std::string Gbk(const std::string& utf8) {
    return platform::Utf8ToGbk(utf8);
}

std::string LoginResultPayload(const LoginDecision& decision) {
    PayloadWriter out;
    out.U8(decision.code);
    const Account* a = decision.account;
    // A refusal has no account, so a default Account supplies the fields: id 0, empty texts, sex
    // '1'.
    Account none;
    if (!a) {
        a = &none;
    }
    out.I32(a->id);
    out.Text(Gbk(a->name));
    out.Text(Gbk(a->name2));
    out.Text(Gbk(a->name3));
    out.Text(Gbk(a->nickname));
    out.U8(a->sex);
    out.I32(a->face);
    // Together with the two loops this sends all ten slots in order, index 0 through 9.
    out.I32(a->n4to13[0]); // N4
    for (int i = 1; i <= 4; ++i) {
        out.I32(a->n4to13[static_cast<size_t>(i)]); // N5..N8
    }
    for (int i = 5; i <= 9; ++i) {
        out.I32(a->n4to13[static_cast<size_t>(i)]); // N9..N13
    }
    std::string message = Gbk(decision.message);
    // The cut applies after conversion, so the limit counts GBK bytes rather than characters.
    if (message.size() > 100) {
        message.resize(100);
    }
    out.Text(message);
    out.I32(a->member_level);
    out.I32(a->n15);
    return out.bytes();
}

std::string FileListPayload(const std::vector<const PushedFile*>& files) {
    PayloadWriter out;
    // The caller caps the list at 50 entries, so the count fits in 16 bits.
    out.I16(static_cast<int16_t>(files.size()));
    for (const PushedFile* file : files) {
        out.Text(file->tag);
        out.I32(static_cast<int32_t>(file->compressed.size()));
        out.I32(static_cast<int32_t>(file->size));
        out.U16(file->id);
        out.Text(file->name_gbk);
    }
    return out.bytes();
}

} // namespace

AuthSession::AuthSession(const Accounts& accounts, const PushedFiles& files, AuthSettings settings,
                         std::function<void(const std::string&)> log)
    : accounts_(accounts), files_(files), settings_(settings), log_(std::move(log)) {}

bool AuthSession::OnMessage(uint16_t id, const std::string& payload,
                            std::vector<AuthReply>& replies) {
    switch (id) {
    case kHello:
        return OnHello(payload, replies);
    case kKeyRequest: {
        if (!greeted_) {
            return false;
        }
        // A fresh 32-byte key for each request; if the random source fails, the connection ends
        // instead of sending a key.
        std::string key(kKeyLength, '\0');
        if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()),
                       static_cast<int>(key.size())) != 1) {
            return false;
        }
        PayloadWriter out;
        out.U8(static_cast<uint8_t>(key.size()));
        out.Bytes(key);
        // The key travels in the payload and also in key_after, so it takes effect only after this
        // reply has gone out.
        replies.push_back({kKey, out.bytes(), key});
        keyed_ = true;
        return true;
    }
    case kLoginRequest:
        // A login before a key was sent ends the connection.
        return keyed_ && OnLoginRequest(payload, replies);
    case kFileListRequest: {
        if (account_.empty()) {
            return false;
        }
        auto files = files_.For(account_);
        // At most the first 50 files are listed.
        if (files.size() > 50) {
            files.resize(50);
        }
        replies.push_back({kFileList, FileListPayload(files), {}});
        return true;
    }
    case kFileRequest:
        if (account_.empty()) {
            return false;
        }
        OnFileRequest(payload, replies);
        return true;
    // Unknown ids are logged and tolerated; the connection stays open.
    default:
        log_("ignored message " + std::to_string(id));
        return true;
    }
}

bool AuthSession::OnHello(const std::string& payload, std::vector<AuthReply>& replies) {
    PayloadReader in(payload);
    auto version = in.I32();
    if (!version) {
        return false;
    }
    // Any version other than 1 is answered with 0 and leaves greeted_ false, so a later key
    // request ends the connection while the hello itself does not.
    greeted_ = *version == 1;
    PayloadWriter out;
    out.I32(greeted_ ? 1 : 0);
    replies.push_back({kHello, out.bytes(), {}});
    return true;
}

bool AuthSession::OnLoginRequest(const std::string& payload, std::vector<AuthReply>& replies) {
    PayloadReader in(payload);
    // Two leading bytes are read and discarded.
    in.U8();
    in.U8();
    auto area = in.I32();
    auto account = in.Text(255);
    auto password = in.Text(255);
    auto spare = in.Text(255);
    // Any field missing from the payload ends the connection.
    if (!area || !account || !password || !spare) {
        return false;
    }
    std::string name = platform::GbkToUtf8(*account);
    LoginDecision decision =
        accounts_.Decide(name, platform::GbkToUtf8(*password), *area, settings_.area_id);
    // The password never reaches the log, only the account and the outcome.
    log_("login " + PrintableForLog(name) + " -> " + std::to_string(decision.code));
    if (decision.code == 0) {
        // The name as the accounts file spells it is kept, not the typed one, so later file
        // lookups use the account's own spelling.
        account_ = decision.account->name;
    }
    replies.push_back({kLoginResult, LoginResultPayload(decision), {}});
    return true;
}

void AuthSession::OnFileRequest(const std::string& payload, std::vector<AuthReply>& replies) {
    PayloadReader in(payload);
    auto id = in.U16();
    // An unknown id, or a file pushed to another account, is only logged: no reply is sent and
    // OnMessage still keeps the connection.
    const PushedFile* file = id ? files_.ById(*id) : nullptr;
    if (!file) {
        log_("request for an unknown file");
        return;
    }
    auto mine = files_.For(account_);
    if (std::find(mine.begin(), mine.end(), file) == mine.end()) {
        log_("request for a file of another account");
        return;
    }
    // A chunk size of 0 is treated as 1, and an empty file still yields one empty chunk; e.g.
    // 10000 bytes at 4096 give 3 chunks of 4096, 4096 and 1808 bytes.
    size_t chunk = std::max<size_t>(1, settings_.chunk_size);
    size_t count = std::max<size_t>(1, (file->compressed.size() + chunk - 1) / chunk);
    for (size_t index = 0; index < count; ++index) {
        std::string data = file->compressed.substr(index * chunk, chunk);
        PayloadWriter out;
        out.Text(file->name_gbk);
        out.I32(static_cast<int32_t>(count));
        out.I32(static_cast<int32_t>(index));
        out.U16(static_cast<uint16_t>(data.size()));
        out.Bytes(data);
        replies.push_back({kFileChunk, out.bytes(), {}});
    }
}

} // namespace local_platform
