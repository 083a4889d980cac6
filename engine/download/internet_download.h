#pragma once

// Pull-style downloads over HTTP, HTTPS and FTP: create a downloader for a URL, Open it,
// ask for the length, Read in pieces until Read answers 0, destroy it. HTTP failures and
// redirects also go to "Error.Log" (DownloadErrorLog).
//
// Read tells a complete body (0) from a broken one (-1): a body shorter than announced,
// a dropped connection or a cut chunked body is a failure, never an end. Callers write
// to a temporary file and keep it only after Read has answered 0.

#include "engine/download/internet_download_log.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Downloader {
  public:
    enum class Kind { kHttp, kFtp };

    struct Options {
        // Empty: "Error.Log" in the program folder.
        std::string error_log_path;
        // Extra trust anchors for HTTPS (PEM file); empty: the system's store only.
        std::string ca_file;
        // FTP connect and reply time-out; 0 = the library's default.
        long ftp_timeout_ms = 0;
        // Redirects followed before the open fails, so a loop ends.
        int max_redirects = 10;
    };

    // A downloader for the URL's scheme: ftp:// gives an FTP downloader; http://, https://
    // and a URL without scheme (taken as http://) an HTTP one; anything else none.
    static std::unique_ptr<Downloader> Create(const std::string& url);
    static std::unique_ptr<Downloader> Create(const std::string& url, Options options);
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    Kind kind() const { return kind_; }

    // 1 when the remote file is ready to be read, 0 on failure (see GetErrorText). User
    // and password may be null; when given they replace those of the URL. HTTP sends them
    // as Basic credentials, and only to the server of `url`: not to one a redirect names.
    int Open(const std::string& url, const char* user = nullptr, const char* password = nullptr);

    // HTTP: the Content-Length; FTP: the remote file's size; 0 when not known.
    std::int64_t GetContentLength() const;
    bool HasContentLength() const;

    // Bytes read (at most `size`), 0 once the whole body has been read, -1 on failure.
    int Read(void* buffer, int size);

    const std::string& GetErrorText() const { return error_text_; }
    // HTTP: the last progress notification, "Status Callback: NAME, text." and its code.
    const std::string& GetStatusText() const { return status_text_; }
    int GetStatusCode() const { return status_code_; }

    // Whether the machine has a default route to the outside.
    static bool IsConnected();

    void Close();

  private:
    struct Transfer;

    Downloader(Kind kind, Options options);
    int OpenHttp(const std::string& url, const char* user, const char* password);
    int OpenFtp(const std::string& url, const char* user, const char* password);
    bool StartTransfer(const std::string& url, const char* user, const char* password);
    void Fail(std::string text);
    void Notify(int code, const std::string& detail);

    Kind kind_;
    Options options_;
    std::shared_ptr<DownloadErrorLog> error_log_;
    std::unique_ptr<Transfer> transfer_;
    std::string error_text_;
    std::string status_text_;
    int status_code_ = 0;
};

// The URL with any "user:password@" removed, for logs and error texts.
std::string RedactUrlCredentials(const std::string& url);

} // namespace engine
