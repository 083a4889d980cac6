/*
 * Turns one HTTP request head into a complete response string for GET or HEAD. Respond parses the
 * request line and answers "/online" from online.ini, rereading the file on every call. Every
 * other path goes to FileResponse, which decodes the path with SafeRelativePath, picks the web or
 * update folder, resolves links and refuses any file that ends up outside that folder. Reply
 * builds each response with the body's Content-Length and a closed connection.
 */
#include "local_platform/http_site.h"
#include "platform/text/hex_text.h"

#include "local_platform/online_counts.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace local_platform {
namespace {

namespace fs = std::filesystem;

// Content-Length is the body's size even when headOnly leaves the body out. That is how a HEAD
// answer reports the size the matching GET would send.
std::string Reply(int status, const char* reason, const std::string& type, const std::string& body,
                  bool headOnly = false) {
    std::ostringstream out;
    out << "HTTP/1.1 " << status << ' ' << reason << "\r\n"
        << "Content-Type: " << type << "\r\n"
        << "Content-Length: " << body.size() << "\r\n"
        << "Cache-Control: no-cache\r\n"
        << "Connection: close\r\n\r\n";
    if (!headOnly) {
        out << body;
    }
    return out.str();
}

// The extension is compared in lower case, so "INDEX.HTM" is served as HTML. Unknown extensions,
// and files with none, become application/octet-stream.
std::string TypeOf(const fs::path& path) {
    std::string ext = path.extension().string();
    for (char& c : ext) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (ext == ".html" || ext == ".htm") {
        return "text/html; charset=utf-8";
    }
    if (ext == ".css") {
        return "text/css; charset=utf-8";
    }
    if (ext == ".js") {
        return "application/javascript";
    }
    if (ext == ".png") {
        return "image/png";
    }
    if (ext == ".jpg" || ext == ".jpeg") {
        return "image/jpeg";
    }
    if (ext == ".gif") {
        return "image/gif";
    }
    if (ext == ".svg") {
        return "image/svg+xml";
    }
    if (ext == ".txt") {
        return "text/plain; charset=utf-8";
    }
    return "application/octet-stream";
}

} // namespace

// Rejects a truncated or non-hex escape, and any NUL or backslash whether raw or decoded. The ".."
// check runs after decoding, so "/a/%2E%2E/b" decodes to "/a/../b" and fails. Leading slashes are
// stripped last, giving a path relative to the served folder; "/" becomes the empty string.
bool SafeRelativePath(const std::string& encoded, std::string& decoded) {
    decoded.clear();
    for (size_t i = 0; i < encoded.size(); ++i) {
        char c = encoded[i];
        if (c == '%') {
            // An escape needs two characters after the '%'. A '%' in either of the last two
            // positions fails.
            if (i + 2 >= encoded.size()) {
                return false;
            }
            int high = platform::HexDigitValue(encoded[i + 1]);
            int low = platform::HexDigitValue(encoded[i + 2]);
            if (high < 0 || low < 0) {
                return false;
            }
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        if (c == '\0' || c == '\\') {
            return false;
        }
        decoded += c;
    }
    std::stringstream parts(decoded);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part == "..") {
            return false;
        }
    }
    while (!decoded.empty() && decoded.front() == '/') {
        decoded.erase(0, 1);
    }
    return true;
}

std::string HttpSite::Respond(const std::string& requestHead) const {
    std::istringstream head(requestHead);
    std::string method, target, version;
    head >> method >> target >> version;
    bool headOnly = method == "HEAD";
    // The request line is read by whitespace-separated words, so an empty head or a bare method
    // leaves `target` empty and gets a 400 answer.
    if ((method != "GET" && !headOnly) || target.empty() || target[0] != '/') {
        return Reply(400, "Bad Request", "text/plain", "bad request\n");
    }
    std::string path = target;
    std::string query;
    if (size_t mark = target.find('?'); mark != std::string::npos) {
        path = target.substr(0, mark);
        query = target.substr(mark + 1);
    }
    if (path == "/online") {
        std::string rooms;
        // The query must begin with "roomid=". Any other query gives an empty list, which is
        // answered with the tag and ':' alone.
        if (query.rfind("roomid=", 0) == 0) {
            rooms = query.substr(7);
        }
        OnlineCounts counts;
        counts.Load(data_folder_ + "/online.ini"); // read per request: edits show at once
        return Reply(200, "OK", "text/plain", counts.Answer(rooms), headOnly);
    }
    return FileResponse(path, headOnly);
}

std::string HttpSite::FileResponse(const std::string& path, bool headOnly) const {
    std::string relative;
    if (!SafeRelativePath(path, relative)) {
        return Reply(403, "Forbidden", "text/plain", "forbidden\n");
    }
    fs::path base = fs::path(data_folder_) / "web";
    // The test runs on the decoded, slash-stripped path. A request for "/VudeVori/Games/x.key"
    // reads update/VudeVori/Games/x.key, because the "VudeVori/" part stays in the path.
    if (relative.rfind("VudeVori/", 0) == 0) {
        base = fs::path(data_folder_) / "update";
    }
    fs::path file = base / relative;
    std::error_code error;
    // A directory is served through its index.html, so the empty path from "/" becomes
    // web/index.html.
    if (fs::is_directory(file, error)) {
        file /= "index.html";
    }
    // A symbolic link inside the served folder must not lead out of it.
    fs::path real = fs::weakly_canonical(file, error);
    fs::path root = fs::weakly_canonical(base, error);
    std::string realText = real.string();
    std::string rootText = root.string() + "/";
    // The appended '/' stops a sibling folder such as "web2" from passing as inside "web".
    // weakly_canonical resolves symbolic links, so a link pointing outside the base fails this
    // test.
    if (realText.compare(0, rootText.size(), rootText) != 0) {
        return Reply(403, "Forbidden", "text/plain", "forbidden\n");
    }
    std::ifstream in(real, std::ios::binary);
    // Missing, unreadable and non-regular files all get 404. Unlike the 400 and 403 answers, this
    // one honours headOnly.
    if (!in || !fs::is_regular_file(real, error)) {
        return Reply(404, "Not Found", "text/plain", "not found\n", headOnly);
    }
    std::stringstream body;
    body << in.rdbuf();
    return Reply(200, "OK", TypeOf(real), body.str(), headOnly);
}

} // namespace local_platform
