/*
 * Runs the login conversation with the authentication server: connect (through a proxy or a list
 * of line servers), hello, key exchange, login request, file list, then one file request after
 * another. Socket events arrive from the network library and panel calls arrive from the panel;
 * every entry point takes the same recursive lock, so a handler that connects or resets from
 * inside another locked call can lock again. Each incoming message is handled only in the state
 * that awaits it, and any handler may return the link to Idle, which ends the conversation. Pushed
 * files are gathered in memory, inflated with zlib and written only inside the file folder.
 */
#include "login_panel/login_link.h"

#include "login_panel/login_texts.h"
#include "login_panel/pushed_file_name.h"
#include "platform/file_io.h"
#include "platform/path_mapping.h"
#include "platform/text/code_page.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace login_panel {
namespace {

constexpr uint32_t kWatchdogSeconds = 30;
constexpr int32_t kReceiveStep = 1024;
// Pushed files are small settings and catalogues; anything far larger is refused
// rather than allocated.
constexpr int32_t kLargestPushedFile = 64 * 1024 * 1024;

// Both names must end together: "Lobby.INI" and "lobby.ini" match, while "lobby.ini" and
// "lobby.in" do not, because the loop stops at the shorter one and the final check sees a letter
// against a NUL.
bool SameNameIgnoringCase(const char* a, const char* b) {
    // ASCII folding only: GBK trail bytes that look like letters are compared as they are.
    size_t i = 0;
    while (a[i] && b[i]) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        // A GBK pair is compared byte for byte and skipped whole, so its trail byte is never
        // passed to std::tolower; a lead byte at the very end falls through to the single-byte
        // comparison.
        if (platform::IsGbkLeadByte(ca) && platform::IsGbkLeadByte(cb) && a[i + 1] && b[i + 1]) {
            if (ca != cb || a[i + 1] != b[i + 1]) {
                return false;
            }
            i += 2;
            continue;
        }
        if (std::tolower(ca) != std::tolower(cb)) {
            return false;
        }
        ++i;
    }
    return a[i] == b[i];
}

// Copies a NUL-terminated GBK text into a smaller fixed field, cut so that no character
// is split and the terminator always fits.
template <size_t Width> void CopyField(char (&field)[Width], const char* text) {
    // Zeroing first leaves everything after the copied bytes as NUL, which serves as the
    // terminator.
    std::memset(field, 0, Width);
    size_t length = 0;
    size_t available = strnlen(text, 4096);
    // Whole characters are added while they fit in Width - 1 bytes: with Width 8 and three ASCII
    // bytes followed by two-byte characters, the length goes 3, 5, 7, and the next step would
    // reach 9, so 7 bytes are copied and byte 7 stays NUL.
    while (length < available) {
        size_t step = platform::GbkCharLength(std::string_view(text, available), length);
        if (length + step > Width - 1) {
            break;
        }
        length += step;
    }
    std::memcpy(field, text, length);
}

// A plain string prefix test after adding a trailing '/': with folder "/a/b", "/a/b/x" is under it
// but "/a/bc/x" and "/a/b" itself are not.
bool IsUnder(const std::filesystem::path& path, const std::filesystem::path& folder) {
    std::string p = path.string();
    std::string f = folder.string();
    if (f.empty() || f.back() != '/') {
        f += '/';
    }
    return p.compare(0, f.size(), f) == 0;
}

} // namespace

LoginLink::LoginLink(network_link::LinkSocket& socket, LoginLinkListener& listener,
                     const channel::ChannelKeys& keys, const platform::Clock& clock,
                     std::string fileFolder)
    : socket_(socket), listener_(listener), clock_(clock), file_folder_(std::move(fileFolder)),
      cipher_(keys) {}

bool LoginLink::SetRequest(const LoginRequestFields& fields, int32_t version_number) {
    // The >= tests leave room for the terminator, and embedded NULs are refused because both texts
    // are later handled as C strings. A rejected request leaves the earlier one in place.
    if (fields.account.Size() >= kAccountWidth || fields.password.Size() >= kPasswordWidth ||
        fields.account.Bytes().find('\0') != std::string::npos ||
        fields.password.Bytes().find('\0') != std::string::npos) {
        return false;
    }
    std::lock_guard guard(lock_);
    request_ = fields;
    version_number_ = version_number;
    return true;
}

void LoginLink::SetProxy(const ProxyRecord& proxy) {
    std::lock_guard guard(lock_);
    proxy_ = proxy;
}

void LoginLink::Start(uint16_t port, const std::string& host) {
    std::lock_guard guard(lock_);
    socket_.Close();
    frames_.Clear();
    cipher_.UseDefaultKey();
    state_ = LoginState::Idle;
    // A new conversation has a new file list: tasks of an earlier one would ask this
    // server for file ids it never announced.
    tasks_.clear();
    start_tick_ = clock_.Now();
    // The watchdog has to be running before the connect, because a connect that fails at once
    // calls OnConnect, and OnConnect ignores everything while the watchdog is stopped.
    watchdog_running_ = true;
    ConnectLocked(port, host);
}

void LoginLink::ConnectLocked(uint16_t port, const std::string& host) {
    // A proxy with no usable port number is passed with port 0.
    auto proxy_port = ProxyPortNumber(proxy_);
    if (proxy_.type != kProxyNone) {
        socket_.SetProxy(proxy_.type, proxy_port.value_or(0), proxy_.host, proxy_.user,
                         proxy_.password);
    } else {
        socket_.SetProxy(kProxyNone, 0, "", "", "");
    }
    if (!socket_.Connect(port, host.c_str())) {
        // A failed Connect is reported through the same OnConnect path as an asynchronous failure,
        // so the next line server is tried. EINVAL is used when the socket reports no error,
        // because a code of 0 would be taken as success.
        OnConnect(&socket_, socket_.GetLastError() ? socket_.GetLastError() : EINVAL);
    }
}

void LoginLink::Reset() {
    std::lock_guard guard(lock_);
    ResetLocked();
}

// Leaving the watchdog stopped and the state Idle is what lets OnClose treat a later close as this
// side's own.
void LoginLink::ResetLocked() {
    watchdog_running_ = false;
    frames_.Clear();
    cipher_.UseDefaultKey();
    socket_.Close();
    listener_.OnBusy(false);
    state_ = LoginState::Idle;
}

void LoginLink::WatchdogTick() {
    std::lock_guard guard(lock_);
    if (!watchdog_running_) {
        return;
    }
    // The time is truncated to whole seconds and must exceed 30: 30,999 ms gives 30 and keeps the
    // conversation going; 31,000 ms gives 31 and ends it.
    uint32_t elapsedSeconds = platform::TicksBetween(start_tick_, clock_.Now()) / 1000;
    if (elapsedSeconds > kWatchdogSeconds) {
        Error(text::kTimedOut);
        ResetLocked();
    }
}

LoginState LoginLink::state() const {
    std::lock_guard guard(lock_);
    return state_;
}

panel::LoginResultRecord LoginLink::record() const {
    std::lock_guard guard(lock_);
    return record_;
}

void LoginLink::Info(std::string_view utf8) {
    const platform::GbkText text = platform::GbkText::FromUtf8(utf8);
    listener_.Log(text);
    listener_.OnStatus(text, kInfoColour);
}

void LoginLink::Error(const platform::GbkText& text) {
    listener_.Log(text);
    listener_.OnStatus(text, kErrorColour);
}

void LoginLink::Send(uint16_t id, channel::PayloadWriter& payload) {
    // The writer is emptied after each send, so a message sent without encoding anything first,
    // such as the key request, goes out with an empty payload.
    auto frame = payload.SealFrame(id, &cipher_);
    socket_.Send(frame.data(), static_cast<int32_t>(frame.size()), 0);
    payload.Reset();
}

void LoginLink::OnConnect(network_link::LinkSocket*, int32_t code) {
    std::lock_guard guard(lock_);
    // A connect result that arrives after a reset or a timeout belongs to an ended conversation
    // and is dropped.
    if (!watchdog_running_) {
        return;
    }
    if (code != 0) {
        uint16_t port = 0;
        std::string host;
        // Each failure moves on to the next untried line server. Only when the listener has none
        // left is the error shown, worded differently when a proxy is in use.
        if (listener_.NextLineServer(port, host)) {
            socket_.Close();
            ConnectLocked(port, host);
            return;
        }
        std::string_view format =
            proxy_.type != kProxyNone ? text::kConnectFailedProxy : text::kConnectFailed;
        Error(WithNumber(format, code));
        ResetLocked();
        return;
    }
    Info(text::kConnected);
    listener_.OnBusy(true);
    cipher_.UseDefaultKey();
    frames_.Clear();
    writer_.Reset();
    EncodeHello(writer_);
    // The state is set before the frame is sent so that the server's answer finds HelloSent even
    // if it arrives at once.
    state_ = LoginState::HelloSent;
    Send(kLoginHello, writer_);
}

void LoginLink::OnClose(network_link::LinkSocket*, int32_t code) {
    std::lock_guard guard(lock_);
    if (!watchdog_running_ && state_ == LoginState::Idle) {
        return; // our own close after the conversation ended
    }
    LogLine(WithNumber(text::kDisconnectedLog, code));
    Error(WithNumber(text::kDisconnected, code));
    ResetLocked();
}

void LoginLink::OnSocketReceive(network_link::LinkSocket*, int32_t code) {
    std::lock_guard guard(lock_);
    if (code != 0) {
        return;
    }
    uint8_t buffer[kReceiveStep];
    // At most 1024 bytes are read per event, and any incomplete frame waits in the assembler for
    // the next event.
    int32_t got = socket_.Recv(buffer, sizeof buffer, 0);
    if (got <= 0) {
        return;
    }
    if (state_ == LoginState::Idle) {
        return; // nothing is expected: dropped unread
    }
    frames_.Append(std::span<const uint8_t>(buffer, static_cast<size_t>(got)));
    channel::FrameView frame;
    // The loop checks the state again after every frame because a handler may have reset the link;
    // the frames still buffered are then abandoned.
    while (state_ != LoginState::Idle) {
        auto status = frames_.Next(frame);
        if (status == channel::FrameAssembler::Status::kNeedMore) {
            return;
        }
        if (status == channel::FrameAssembler::Status::kOversize) {
            LogLine("oversize message announced; link ended");
            Error(WithNumber(text::kDisconnected, EPROTO));
            ResetLocked();
            return;
        }
        cipher_.Decipher(frame.payload);
        Dispatch(frame.message_id, frame.payload);
    }
}

void LoginLink::Dispatch(uint16_t id, std::span<const uint8_t> payload) {
    // A malformed payload is only logged and leaves the state unchanged, so the conversation waits
    // until the watchdog ends it.
    try {
        switch (id) {
        case kLoginHello:
            if (state_ == LoginState::HelloSent) {
                OnHello(payload);
            }
            break;
        case kLoginKey:
            if (state_ == LoginState::KeyRequested) {
                OnKey(payload);
            }
            break;
        case kLoginResult:
            if (state_ == LoginState::LoginSent) {
                OnResult(payload);
            }
            break;
        case kFileList:
            if (state_ == LoginState::ListRequested) {
                OnFileList(payload);
            }
            break;
        case kFileChunk:
            if (state_ == LoginState::Downloading) {
                OnFileChunk(payload);
            }
            break;
        default:
            break; // ids 2, 106, 10004 and unknown ids are ignored
        }
    } catch (const channel::PayloadError& error) {
        LogLine(std::string("dropped message ") + std::to_string(id) + ": " + error.what());
    }
}

void LoginLink::OnHello(std::span<const uint8_t> payload) {
    int32_t answer = DecodeHelloAnswer(payload);
    // Only an answer of 1 is accepted. The link is reset before the listener hears the refusal
    // code.
    if (answer != 1) {
        Error(text::kVersionRefused);
        ResetLocked();
        listener_.OnLoginRefused(answer);
        return;
    }
    state_ = LoginState::KeyRequested;
    Send(kLoginKeyRequest, writer_);
}

void LoginLink::OnKey(std::span<const uint8_t> payload) {
    std::vector<uint8_t> key = DecodeLoginKey(payload);
    // A key of a length that is not valid is ignored, and the default key set at connect stays in
    // use for the rest of the conversation.
    if (channel::IsValidKeyLength(key.size())) {
        cipher_.SetKey(key);
    }
    Info(text::kLoggingIn);
    int32_t local_value = 0;
    socket_.GetLocalValue(local_value);
    request_.local_value = local_value;
    EncodeLoginRequest(writer_, request_);
    state_ = LoginState::LoginSent;
    Send(kLoginRequest, writer_);
}

void LoginLink::OnResult(std::span<const uint8_t> payload) {
    LoginResultFields result = DecodeLoginResult(payload);
    // The record is cleared first, so a refused login leaves it all zero.
    record_ = {};
    if (result.code != 0) {
        ResetLocked();
        Error(LoginFailureText(result.code, platform::GbkText::FromField(result.errmsg)));
        listener_.OnLoginRefused(result.code);
        return;
    }
    FillRecord(result);
    listener_.OnLoginAccepted(record_);
    EncodeFileListRequest(writer_);
    state_ = LoginState::ListRequested;
    Send(kFileListRequest, writer_);
}

void LoginLink::FillRecord(const LoginResultFields& result) {
    record_.VersionNumber = version_number_;
    record_.N1 = result.N1;
    CopyField(record_.T1, result.T1);
    CopyField(record_.T2, result.T2);
    CopyField(record_.T3, result.T3);
    CopyField(record_.T4, result.T4);
    // The password comes from the request that was sent; the result does not carry it.
    CopyField(record_.password, request_.password.Bytes().c_str());
    record_.N2 = result.N2;
    // The eleven fields N3 to N13 are filled in order from result.N3to13[0] to [10].
    int32_t* rest[] = {&record_.N3,  &record_.N4,  &record_.N5, &record_.N6,
                       &record_.N7,  &record_.N8,  &record_.N9, &record_.N10,
                       &record_.N11, &record_.N12, &record_.N13};
    for (size_t i = 0; i < std::size(rest); ++i) {
        *rest[i] = result.N3to13[i];
    }
    record_.N14 = result.N14;
}

void LoginLink::OnFileList(std::span<const uint8_t> payload) {
    std::vector<FileEntry> entries = DecodeFileList(payload);
    for (const FileEntry& entry : entries) {
        std::string why;
        auto relative = ConfinedPushedName(entry.name, &why);
        if (!relative) {
            LogLine(std::string("refused pushed file: ") + why);
            continue;
        }
        if (entry.compressed_size < 0 || entry.size < 0 ||
            entry.compressed_size > kLargestPushedFile || entry.size > kLargestPushedFile) {
            LogLine("refused pushed file: size out of range");
            continue;
        }
        // tasks_ is emptied by Start, so this only drops names that repeat within one list,
        // ignoring ASCII case.
        bool known = std::any_of(tasks_.begin(), tasks_.end(), [&](const DownloadTask& task) {
            return SameNameIgnoringCase(task.entry.name, entry.name);
        });
        if (known) {
            continue;
        }
        DownloadTask& task = tasks_.emplace_back();
        task.entry = entry;
        task.relative_name = *relative;
        // The buffer grows with the chunks that really arrive: a list may announce up to
        // 50 files of the largest size, and none of that is reserved before it is sent.
        char line[400];
        std::snprintf(line, sizeof line, "DownLoad Task:[%d]%s[%d:%d]", entry.id, entry.name,
                      entry.compressed_size, entry.size);
        listener_.Log(platform::GbkText::FromBytes(line)); // the name is the server's GBK
    }
    // Files are fetched one at a time from the front of tasks_; an empty list ends the login at
    // once.
    state_ = LoginState::Downloading;
    RequestNextFileOrFinish();
}

void LoginLink::RequestNextFileOrFinish() {
    if (tasks_.empty()) {
        // The reset comes before OnLoginComplete, so the listener already sees an Idle link.
        ResetLocked();
        listener_.OnLoginComplete();
        return;
    }
    EncodeFileRequest(writer_, tasks_.front().entry.id);
    Send(kFileRequest, writer_);
}

void LoginLink::OnFileChunk(std::span<const uint8_t> payload) {
    FileChunk chunk = DecodeFileChunk(payload);
    auto task = std::find_if(tasks_.begin(), tasks_.end(), [&](const DownloadTask& t) {
        return SameNameIgnoringCase(t.entry.name, chunk.name);
    });
    if (task != tasks_.end()) {
        // data never grows beyond compressed_size because take is at most room, so room cannot
        // wrap. For example, with 1000 declared and 900 held, a 300-byte chunk adds only 100
        // bytes.
        size_t room = static_cast<size_t>(task->entry.compressed_size) - task->data.size();
        size_t take = std::min(room, chunk.data.size());
        task->data.insert(task->data.end(), chunk.data.begin(), chunk.data.begin() + take);
    }
    // The sum is taken in 64 bits so that an index at its largest value cannot wrap. A last chunk
    // whose name matches no task still leads to the next request.
    bool last = static_cast<int64_t>(chunk.chunk_index) + 1 == chunk.chunk_count;
    if (!last) {
        return;
    }
    if (task != tasks_.end()) {
        if (!WritePushedFile(*task)) {
            listener_.Log(platform::GbkText::FromBytes(std::string("pushed file not written: ") +
                                                       task->entry.name));
        }
        tasks_.erase(task);
    }
    RequestNextFileOrFinish();
}

bool LoginLink::WritePushedFile(const DownloadTask& task) {
    // A file that arrived short is not written; the task is removed all the same by the caller.
    if (task.data.size() != static_cast<size_t>(task.entry.compressed_size)) {
        return false;
    }
    // The buffer has the declared inflated size. A stream declared as 500 bytes that inflates to
    // 400 leaves size at 400 and is refused.
    std::string inflated(static_cast<size_t>(task.entry.size), '\0');
    uLongf size = static_cast<uLongf>(inflated.size());
    // A stream that inflates to more or less than declared is damaged: the existing file
    // stays as it is.
    int status = uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size, task.data.data(),
                            static_cast<uLong>(task.data.size()));
    if (status != Z_OK || size != inflated.size()) {
        return false;
    }
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path folder = fs::weakly_canonical(file_folder_, error);
    if (error) {
        return false;
    }
    fs::path target = platform::MapPath(task.relative_name, folder.string());
    // lexically_normal removes ".." segments from the text before the prefix test, so a name
    // cannot climb out of the folder that way.
    if (!IsUnder(fs::path(target).lexically_normal(), folder)) {
        return false;
    }
    fs::path parent = fs::path(target).parent_path();
    if (!platform::MakeDirs(parent.string())) {
        return false;
    }
    // A link inside the folder must not lead the file out of it.
    if (!IsUnder(fs::weakly_canonical(parent, error) / "", folder) || error) {
        return false;
    }
    // The target must not be a link itself and must not have a name that looks executable.
    if (fs::is_symlink(target, error) || LooksExecutable(target.string())) {
        return false;
    }
    if (!platform::WriteFileAtomic(target.string(), inflated, 0644)) {
        return false;
    }
    listener_.OnPushedFileWritten(target.string());
    return true;
}

} // namespace login_panel
