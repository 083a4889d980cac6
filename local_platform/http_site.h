#pragma once

#include <string>

namespace local_platform {

// The platform's web side: web pages (home page, banners, help pages) from <data>/web,
// the update servers' key files and game files from <data>/update (addresses under
// "/VudeVori/"), and the online-count service at "/online?roomid=...".
class HttpSite {
  public:
    explicit HttpSite(std::string data_folder) : data_folder_(std::move(data_folder)) {}

    // The whole response to one request head ("GET /path HTTP/1.1\r\n...\r\n\r\n").
    std::string Respond(const std::string& requestHead) const;

  private:
    std::string FileResponse(const std::string& path, bool headOnly) const;
    std::string data_folder_;
};

// Percent-decodes an address path; nothing when it could leave the served folder.
bool SafeRelativePath(const std::string& encoded, std::string& decoded);

} // namespace local_platform
