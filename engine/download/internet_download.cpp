/*
 * Opens an HTTP(S) or FTP address with libcurl's multi interface and pulls the data on the calling
 * thread. Create picks the protocol from the scheme. Open starts a Transfer and pumps it until the
 * final HTTP headers or the FTP data start have arrived. Read then copies from the Transfer's
 * unread buffer, resuming libcurl when that buffer had filled and paused it. HTTP redirects are
 * followed here rather than by libcurl, so credentials stay with the first origin and HTTPS is
 * never downgraded. Each failure goes through Fail, which records the text, logs it (HTTP only)
 * and drops the transfer, so later Reads return -1.
 */
#include "engine/download/internet_download.h"

#include "platform/program_folder.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

// Read pulls while libcurl pushes: beyond this much unread data the transfer pauses.
constexpr std::size_t kHighWater = 1u << 20;
// Connect timeout for HTTP; also the FTP timeout when options_.ftp_timeout_ms is not positive.
constexpr long kConnectTimeoutMs = 30000;
// A transfer that moves less than a byte a second for this long has failed.
constexpr long kStallSeconds = 60;
// Sent as the User-Agent of every HTTP request.
constexpr char kAgent[] = "Internet Download.";

// Formats one int into a 160-byte buffer; snprintf truncates anything longer, so the result is at
// most 159 characters.
std::string Format(const char* format, int value) {
    char text[160];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Passes each byte through unsigned char so tolower gets a valid argument for bytes above 127.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Strips trailing CR, LF and spaces and leading spaces only: "HTTP/1.1 200 OK\r\n" becomes
// "HTTP/1.1 200 OK". A CRLF-only line becomes empty, which is how OnHeader sees the end of a
// header block.
std::string TrimLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) {
        line.remove_suffix(1);
    }
    while (!line.empty() && line.front() == ' ') {
        line.remove_prefix(1);
    }
    return std::string(line);
}

std::string SchemeOf(const std::string& url) {
    const std::size_t colon = url.find("://");
    return colon == std::string::npos ? std::string() : Lower(url.substr(0, colon));
}

// A parsed URL, or nothing.
class ParsedUrl {
  public:
    explicit ParsedUrl(const std::string& url) : handle_(curl_url()) {
        ok_ =
            handle_ != nullptr && curl_url_set(handle_, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    }
    ~ParsedUrl() { curl_url_cleanup(handle_); }
    ParsedUrl(const ParsedUrl&) = delete;
    ParsedUrl& operator=(const ParsedUrl&) = delete;

    bool ok() const { return ok_; }
    // Empty on any failure or absent part. CURLU_DEFAULT_PORT makes a missing port read as the
    // scheme's default.
    std::string Part(CURLUPart part, unsigned flags = 0) const {
        char* value = nullptr;
        if (!ok_ || curl_url_get(handle_, part, &value, flags) != CURLUE_OK || value == nullptr) {
            return {};
        }
        std::string text = value;
        curl_free(value);
        return text;
    }
    // Resolves `reference` against this URL (RFC 3986) and becomes the result.
    bool Follow(const std::string& reference) {
        return ok_ && curl_url_set(handle_, CURLUPART_URL, reference.c_str(), 0) == CURLUE_OK;
    }
    // Scheme, host and port: where credentials given to Open may go.
    std::string Origin() const {
        return Lower(Part(CURLUPART_SCHEME)) + "://" + Lower(Part(CURLUPART_HOST)) + ":" +
               Part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    }
    // Setting a part to nullptr removes it, leaving the credentials passed to StartTransfer as the
    // only ones.
    void ClearCredentials() {
        curl_url_set(handle_, CURLUPART_USER, nullptr, 0);
        curl_url_set(handle_, CURLUPART_PASSWORD, nullptr, 0);
    }

  private:
    CURLU* handle_;
    bool ok_ = false;
};

// Names for the codes Notify receives; nullptr for any other code, which Notify then prints as a
// number.
const char* NotificationName(int code) {
    switch (code) {
    case 10:
        return "INTERNET_STATUS_RESOLVING_NAME";
    case 11:
        return "INTERNET_STATUS_NAME_RESOLVED";
    case 20:
        return "INTERNET_STATUS_CONNECTING_TO_SERVER";
    case 21:
        return "INTERNET_STATUS_CONNECTED_TO_SERVER";
    case 30:
        return "INTERNET_STATUS_SENDING_REQUEST";
    case 31:
        return "INTERNET_STATUS_REQUEST_SENT";
    case 40:
        return "INTERNET_STATUS_RECEIVING_RESPONSE";
    case 41:
        return "INTERNET_STATUS_RESPONSE_RECEIVED";
    case 42:
        return "INTERNET_STATUS_CTL_RESPONSE_RECEIVED";
    case 43:
        return "INTERNET_STATUS_PREFETCH";
    case 50:
        return "INTERNET_STATUS_CLOSING_CONNECTION";
    case 51:
        return "INTERNET_STATUS_CONNECTION_CLOSED";
    case 60:
        return "INTERNET_STATUS_HANDLE_CREATED";
    case 70:
        return "INTERNET_STATUS_HANDLE_CLOSING";
    case 80:
        return "INTERNET_STATUS_DETECTING_PROXY";
    case 100:
        return "INTERNET_STATUS_REQUEST_COMPLETE";
    case 110:
        return "INTERNET_STATUS_REDIRECT";
    case 120:
        return "INTERNET_STATUS_INTERMEDIATE_RESPONSE";
    case 140:
        return "INTERNET_STATUS_USER_INPUT_REQUIRED";
    case 200:
        return "INTERNET_STATUS_STATE_CHANGE";
    case 320:
        return "INTERNET_STATUS_COOKIE_SENT";
    case 321:
        return "INTERNET_STATUS_COOKIE_RECEIVED";
    case 324:
        return "INTERNET_STATUS_PRIVACY_IMPACTED";
    case 325:
        return "INTERNET_STATUS_P3P_HEADER";
    case 326:
        return "INTERNET_STATUS_P3P_POLICYREF";
    case 327:
        return "INTERNET_STATUS_COOKIE_HISTORY";
    default:
        return nullptr;
    }
}

} // namespace

std::string RedactUrlCredentials(const std::string& url) {
    // Every "scheme://user:password@" loses its "user:password@", however the text nests.
    std::string text = url;
    std::size_t at = 0;
    while ((at = text.find('@', at)) != std::string::npos) {
        const std::size_t scheme_end = text.rfind("://", at);
        if (scheme_end != std::string::npos) {
            const std::size_t start = scheme_end + 3;
            if (text.find_first_of("/?#", start) >= at) {
                text.erase(start, at + 1 - start);
                at = start;
                continue;
            }
        }
        ++at;
    }
    return text;
}

// One libcurl transfer, driven from the reading thread.
struct Downloader::Transfer {
    // multi, easy and headers are owned here and released by the destructor.
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    bool ftp = false;

    // Unread body bytes are pending[read_pos, end); consumed bytes stay in front until OnBody or
    // Read discards them.
    std::string pending;
    std::size_t read_pos = 0;
    // Every body byte appended, compared with Content-Length once the transfer is done.
    std::int64_t received = 0;
    // Set when OnBody refused data; Read resumes the handle before pumping again.
    bool paused = false;
    bool done = false;
    CURLcode result = CURLE_OK;

    // Fields from the latest HTTP status line and its headers, reset by each new status line.
    long status = 0;
    bool headers_complete = false;
    std::string status_line;
    std::string location;
    // Set on an FTP reply that announces the data transfer is starting.
    bool ftp_ready = false;
    std::string last_reply;
    // libcurl writes its readable error text here through CURLOPT_ERRORBUFFER.
    char error[CURL_ERROR_SIZE] = {};

    // The easy handle is removed from the multi handle before either is cleaned up.
    ~Transfer() {
        if (easy != nullptr) {
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
        }
        if (multi != nullptr) {
            curl_multi_cleanup(multi);
        }
        curl_slist_free_all(headers);
    }

    std::size_t Pending() const { return pending.size() - read_pos; }

    // Runs one step of libcurl and collects the completion result. When nothing is finished and
    // nothing is unread, it waits up to 200 ms for socket activity, so the callers' loops do not
    // spin.
    void Pump() {
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE) {
                done = true;
                result = message->data.result;
            }
        }
        if (!done && Pending() == 0) {
            curl_multi_poll(multi, nullptr, 0, 200, nullptr);
        }
    }

    // libcurl reports -1 when the server gave no length.
    std::int64_t ContentLength() const {
        curl_off_t length = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        return length;
    }

    // Returning CURL_WRITEFUNC_PAUSE makes libcurl hold this chunk and deliver it again after the
    // pause is lifted, so no data is lost. A chunk can still push the buffer past kHighWater by
    // its own size.
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* raw) {
        auto* self = static_cast<Transfer*>(raw);
        if (self->Pending() >= kHighWater) {
            self->paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        // Compacts once at least half the buffer is consumed, for example 600 of 1000 bytes,
        // leaving 400 at offset 0. This keeps the string from growing over a long download.
        if (self->read_pos > 0 && self->read_pos >= self->pending.size() / 2) {
            self->pending.erase(0, self->read_pos);
            self->read_pos = 0;
        }
        const std::size_t bytes = size * count;
        self->pending.append(data, bytes);
        self->received += static_cast<std::int64_t>(bytes);
        return bytes;
    }

    // The blank line just seen ends the server's final answer: not an interim 1xx, and
    // not a proxy's reply to CONNECT (libcurl keeps that one out of the response code).
    bool IsFinalAnswer() const {
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        // code comes from libcurl; a status below 200 is an interim answer and leaves
        // headers_complete false.
        return status >= 200 && code == status;
    }

    // For HTTP, a status line starts a fresh response, so an interim 100 followed by the final 200
    // leaves only the 200's data. The status is the number after the first space: "HTTP/1.1 302
    // Found" gives 302. Header names are matched without regard to case.
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* raw) {
        auto* self = static_cast<Transfer*>(raw);
        const std::size_t bytes = size * count;
        const std::string line = TrimLine(std::string_view(data, bytes));
        if (self->ftp) {
            // FTP server replies arrive here, one line each.
            if (!line.empty()) {
                self->last_reply = line;
                // 150 and 125 are the FTP replies that precede the data; rfind at 0 tests the
                // prefix.
                if (line.rfind("150", 0) == 0 || line.rfind("125", 0) == 0) {
                    self->ftp_ready = true;
                }
            }
            return bytes;
        }
        if (line.rfind("HTTP/", 0) == 0) {
            self->status_line = line;
            self->status = 0;
            self->headers_complete = false;
            self->location.clear();
            const std::size_t space = line.find(' ');
            if (space != std::string::npos) {
                self->status = std::strtol(line.c_str() + space + 1, nullptr, 10);
            }
        } else if (line.empty()) {
            self->headers_complete = self->IsFinalAnswer();
        } else if (Lower(line.substr(0, 9)) == "location:") {
            self->location = TrimLine(std::string_view(line).substr(9));
        }
        return bytes;
    }
};

// Same as the two-argument form with default Options.
std::unique_ptr<Downloader> Downloader::Create(const std::string& url) {
    return Create(url, Options{});
}

std::unique_ptr<Downloader> Downloader::Create(const std::string& url, Options options) {
    const std::string scheme = SchemeOf(url);
    if (scheme == "ftp") {
        if (!ParsedUrl(url).ok()) {
            return nullptr;
        }
        return std::unique_ptr<Downloader>(new Downloader(Kind::kFtp, std::move(options)));
    }
    if (scheme == "http" || scheme == "https" || (scheme.empty() && !url.empty())) {
        if (!ParsedUrl(scheme.empty() ? "http://" + url : url).ok()) {
            return nullptr;
        }
        return std::unique_ptr<Downloader>(new Downloader(Kind::kHttp, std::move(options)));
    }
    return nullptr;
}

// Only HTTP downloaders get an error log: options_.error_log_path, or "Error.Log" appended to the
// program folder.
Downloader::Downloader(Kind kind, Options options) : kind_(kind), options_(std::move(options)) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    if (kind_ == Kind::kHttp) {
        const std::string path = options_.error_log_path.empty()
                                     ? platform::ProgramFolder() + "Error.Log"
                                     : options_.error_log_path;
        error_log_ = DownloadErrorLog::Acquire(path);
    }
}

Downloader::~Downloader() {
    Close();
}

// Reports code 70 before dropping an open transfer; does nothing when none is open.
void Downloader::Close() {
    if (transfer_) {
        Notify(70, "");
        transfer_.reset();
    }
}

// Resetting the transfer makes any later Read return -1 while keeping error_text_.
void Downloader::Fail(std::string text) {
    error_text_ = std::move(text);
    if (error_log_) {
        error_log_->Write(error_text_);
    }
    transfer_.reset();
}

// For example, code 10 with "h" gives "Status Callback: INTERNET_STATUS_RESOLVING_NAME, h.", and
// an empty detail prints "(null)".
void Downloader::Notify(int code, const std::string& detail) {
    status_code_ = code;
    if (const char* name = NotificationName(code)) {
        status_text_ = std::string("Status Callback: ") + name + ", " +
                       (detail.empty() ? "(null)" : detail) + ".";
    } else {
        status_text_ = Format("Status Callback: %d, (unknown).", code);
    }
}

// Returns 1 when data can be read and 0 after Fail; a previous transfer is always closed first.
int Downloader::Open(const std::string& url, const char* user, const char* password) {
    Close();
    error_text_.clear();
    return kind_ == Kind::kHttp ? OpenHttp(url, user, password) : OpenFtp(url, user, password);
}

// Builds a new Transfer in place of the old one. On an init failure it returns false with the
// half-built Transfer still held, and the caller's Fail releases it. NOSIGNAL keeps libcurl from
// using signals for timeouts. The low-speed pair aborts a transfer that stays under 1 byte/s for
// kStallSeconds.
bool Downloader::StartTransfer(const std::string& url, const char* user, const char* password) {
    transfer_ = std::make_unique<Transfer>();
    Transfer& t = *transfer_;
    t.ftp = kind_ == Kind::kFtp;
    t.multi = curl_multi_init();
    t.easy = curl_easy_init();
    if (t.multi == nullptr || t.easy == nullptr) {
        return false;
    }
    CURL* easy = t.easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.error);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    // Credentials are set only when given, so a null user or password leaves any in the URL in
    // force.
    if (user != nullptr) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, user);
    }
    if (password != nullptr) {
        curl_easy_setopt(easy, CURLOPT_PASSWORD, password);
    }
    if (t.ftp) {
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
        // SINGLECWD changes into the file's directory with one command and then fetches the file;
        // TRANSFERTEXT 0 keeps binary mode.
        curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
        curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT, 0L);
        const long timeout =
            options_.ftp_timeout_ms > 0 ? options_.ftp_timeout_ms : kConnectTimeoutMs;
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeout);
        // The reply timeout is whole seconds, rounded up: 2500 ms gives 3 s.
        curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, (timeout + 999) / 1000);
    } else {
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // OpenHttp follows redirects itself to apply its origin and HTTPS rules.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        // Through a proxy (https_proxy of the environment) the proxy's "200 Connection
        // established" would otherwise reach OnHeader ahead of the server's own answer.
        curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        curl_easy_setopt(easy, CURLOPT_USERAGENT, kAgent);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
        // Basic alone: the credentials go with the first request, so its answer is the
        // final one. With several methods allowed libcurl first probes without them, and
        // the probe's 401 would be taken for the server's answer.
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        // The header list must outlive the easy handle, so the Transfer owns it and frees it last.
        t.headers = curl_slist_append(t.headers, "Accept: */*");
        t.headers = curl_slist_append(t.headers, "Pragma: no-cache");
        t.headers = curl_slist_append(t.headers, "Cache-Control: no-cache");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);
        if (!options_.ca_file.empty()) {
            curl_easy_setopt(easy, CURLOPT_CAINFO, options_.ca_file.c_str());
        }
    }
    return curl_multi_add_handle(t.multi, easy) == CURLM_OK;
}

// Each round parses current, starts a transfer and pumps until the final headers arrive or the
// transfer ends. A 200 returns 1 and keeps the transfer open for Read. A 301, 302 or 303 moves
// current to the resolved Location and goes round again. Every other status fails. The first
// round's origin decides where the credentials may go.
int Downloader::OpenHttp(const std::string& url, const char* user, const char* password) {
    if (url.empty()) {
        Fail("Invalid URL.\n");
        return 0;
    }
    std::string current = url;
    if (!ParsedUrl(current).ok() || SchemeOf(current).empty()) {
        current = "http://" + url;
    }
    std::string first_origin;
    for (int redirects = 0;; ++redirects) {
        ParsedUrl parsed(current);
        const std::string scheme = SchemeOf(current);
        if (!parsed.ok() || (scheme != "http" && scheme != "https")) {
            // The first round names the caller's url; later rounds name the redirect target.
            Fail("Failed to parse the URL: " + RedactUrlCredentials(redirects ? current : url) +
                 ".\n");
            return 0;
        }
        if (redirects == 0) {
            first_origin = parsed.Origin();
        }
        // A redirect to another server does not take the user's password along.
        const bool same_origin = parsed.Origin() == first_origin;
        Notify(10, parsed.Part(CURLUPART_HOST));
        if (!StartTransfer(current, same_origin ? user : nullptr,
                           same_origin ? password : nullptr)) {
            Fail(Format("Failed in call to InternetOpen, Error:%d.\n", CURLE_FAILED_INIT));
            return 0;
        }
        Transfer& t = *transfer_;
        while (!t.done && !t.headers_complete) {
            t.Pump();
        }
        // The transfer ended without a final answer; t.result holds libcurl's reason.
        if (!t.headers_complete) {
            Fail(Format("Failed in call to HttpSendRequest, Error:%d\n", t.result));
            return 0;
        }
        Notify(41, t.status_line);
        const long status = t.status;
        if (status == 200) {
            return 1;
        }
        if (status == 301 || status == 302 || status == 303) {
            if (t.location.empty()) {
                Fail(Format("Failed in call to HttpQueryInfo for HTTP query location, Error:%d\n",
                            static_cast<int>(status)));
                return 0;
            }
            const std::string location = t.location;
            error_log_->Write("Redirect:" + RedactUrlCredentials(location) + " :" +
                              std::to_string(status));
            transfer_.reset();
            // A location without a server is a path from the server's root; the scheme
            // and port of the current address are kept.
            const bool names_server =
                location.find("://") != std::string::npos || location.rfind("//", 0) == 0;
            const std::string target =
                names_server || location.front() == '/' ? location : "/" + location;
            if (!parsed.Follow(target)) {
                Fail("Failed to parse the URL: " + RedactUrlCredentials(location) + ".\n");
                return 0;
            }
            const std::string next = parsed.Part(CURLUPART_URL);
            // The scheme compared is the one the current round was fetched with, so https to http
            // is refused at any depth.
            if (scheme == "https" && SchemeOf(next) != "https") {
                Fail("Refused a redirect from HTTPS to " + RedactUrlCredentials(next) + "\n");
                return 0;
            }
            // With max_redirects 2, the third redirect fails; with 0, the first does.
            if (redirects + 1 > options_.max_redirects) {
                Fail(Format("Too many redirects (%d), the last to ", redirects + 1) +
                     RedactUrlCredentials(next) + "\n");
                return 0;
            }
            Notify(110, RedactUrlCredentials(next));
            current = next;
            continue;
        }
        // 401 and 407 included: a download never asks the user, so it has failed.
        Fail(Format("Failed to retrieve a HTTP 200 status, Status Code:%d\n",
                    static_cast<int>(status)));
        return 0;
    }
}

// The decoded last path segment names the file in error messages. Pumping stops at completion, the
// start of data, or the first body bytes. A transfer that already finished without error still
// returns 1, and Read then delivers what was buffered.
int Downloader::OpenFtp(const std::string& url, const char* user, const char* password) {
    ParsedUrl parsed(url);
    if (!parsed.ok() || SchemeOf(url) != "ftp") {
        Fail("Failed to parse the URL: " + RedactUrlCredentials(url) + ".\n");
        return 0;
    }
    const std::string path = parsed.Part(CURLUPART_PATH, CURLU_URLDECODE);
    const std::size_t slash = path.rfind('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // Explicit credentials replace any userinfo in the URL.
    if (user != nullptr || password != nullptr) {
        parsed.ClearCredentials();
    }
    if (!StartTransfer(parsed.Part(CURLUPART_URL), user, password)) {
        Fail("Unable to open remote file " + file);
        return 0;
    }
    Transfer& t = *transfer_;
    while (!t.done && !t.ftp_ready && t.Pending() == 0) {
        t.Pump();
    }
    if (t.done && t.result != CURLE_OK) {
        if (t.result == CURLE_REMOTE_ACCESS_DENIED && !t.last_reply.empty()) {
            Fail(t.last_reply); // the server's answer to the change of directory
        } else if (t.result == CURLE_REMOTE_FILE_NOT_FOUND) {
            Fail("Unable to open remote file " + file);
        } else {
            Fail(t.error[0] ? std::string(t.error) : curl_easy_strerror(t.result));
        }
        return 0;
    }
    return 1;
}

// Unknown lengths read as 0; HasContentLength tells them apart from a real 0.
std::int64_t Downloader::GetContentLength() const {
    if (!transfer_) {
        return 0;
    }
    const std::int64_t length = transfer_->ContentLength();
    return length > 0 ? length : 0;
}

bool Downloader::HasContentLength() const {
    return transfer_ && transfer_->ContentLength() >= 0;
}

// Returns the bytes copied, at most size; 0 at a clean end; -1 on error or bad arguments. At the
// end it checks libcurl's result and then the byte count: 900 bytes received against an announced
// 1000 fails as a partial file. With 5000 bytes unread, reads of 4096 return 4096 and then 904,
// and the second empties the buffer.
int Downloader::Read(void* buffer, int size) {
    if (!transfer_ || size <= 0 || buffer == nullptr) {
        if (!transfer_ && error_text_.empty()) {
            error_text_ = "Failed in call to InternetReadFile, Error:0\n";
        }
        return -1;
    }
    Transfer& t = *transfer_;
    while (t.Pending() == 0) {
        if (t.done) {
            const std::int64_t announced = t.ContentLength();
            if (t.result != CURLE_OK) {
                Fail(Format("Failed in call to InternetReadFile, Error:%d\n", t.result));
                return -1;
            }
            if (announced >= 0 && t.received != announced) {
                Fail(Format("Failed in call to InternetReadFile, Error:%d\n", CURLE_PARTIAL_FILE));
                return -1;
            }
            Notify(100, "");
            return 0;
        }
        // OnBody paused the handle when the buffer was full; without resuming, Pump would never
        // deliver more.
        if (t.paused) {
            t.paused = false;
            curl_easy_pause(t.easy, CURLPAUSE_CONT);
        }
        t.Pump();
    }
    const std::size_t n = std::min(t.Pending(), static_cast<std::size_t>(size));
    std::memcpy(buffer, t.pending.data() + t.read_pos, n);
    t.read_pos += n;
    if (t.read_pos == t.pending.size()) {
        t.pending.clear();
        t.read_pos = 0;
    }
    return static_cast<int>(n);
}

// Looks for a default route (destination all zeros) on any interface other than "lo", first in the
// IPv4 table and then in the IPv6 table. In the IPv6 table the interface is the last field. If
// either file cannot be opened, its loop reads nothing, so with neither file the answer is false.
bool Downloader::IsConnected() {
    std::ifstream routes("/proc/net/route");
    std::string line;
    // Only the IPv4 table's first line is skipped; the IPv6 table is read from its first line.
    std::getline(routes, line); // column names
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string interface, destination;
        fields >> interface >> destination;
        if (destination == "00000000" && interface != "lo") {
            return true;
        }
    }
    std::ifstream routes6("/proc/net/ipv6_route");
    while (std::getline(routes6, line)) {
        std::istringstream fields(line);
        std::string destination, prefix;
        fields >> destination >> prefix;
        std::string interface;
        for (std::string field; fields >> field;) {
            interface = field;
        }
        if (destination == std::string(32, '0') && prefix == "00" && interface != "lo") {
            return true;
        }
    }
    return false;
}

} // namespace engine
