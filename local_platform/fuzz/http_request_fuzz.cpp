// Sends arbitrary request targets to the platform's web side, over a data folder with a
// page, a key file, a file outside the served folders and a link inside them that leads to
// it. Whatever the target, the answer is a well-formed HTTP response that never carries
// the outside file.
#include "local_platform/http_site.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

constexpr char kSecret[] = "outside-the-served-folders";

struct Site {
    Site() {
        std::string pattern = (fs::temp_directory_path() / "http_fuzz_XXXXXX").string();
        if (::mkdtemp(pattern.data())) {
            folder = pattern;
        }
        fs::path root(folder);
        fs::create_directories(root / "web" / "gameintra");
        fs::create_directories(root / "update" / "VudeVori" / "Games" / "go");
        std::ofstream(root / "web" / "index.html") << "<p>home</p>";
        std::ofstream(root / "web" / "gameintra" / "go.html") << "<p>help</p>";
        std::ofstream(root / "update" / "VudeVori" / "Games" / "go.key") << "\x89key";
        std::ofstream(root / "update" / "VudeVori" / "Games" / "go" / "go") << "program";
        std::ofstream(root / "online.ini") << "[ROOMS]\n1 = 5\n";
        std::ofstream(root / "secret.txt") << kSecret;
        std::error_code ignored;
        fs::create_symlink(root / "secret.txt", root / "web" / "link.txt", ignored);
    }
    ~Site() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    std::string folder;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Site site;
    static local_platform::HttpSite web(site.folder);
    std::string target(reinterpret_cast<const char*>(data), size);
    std::string response = web.Respond("GET /" + target + " HTTP/1.1\r\nHost: x\r\n\r\n");
    if (response.rfind("HTTP/1.1 ", 0) != 0 || response.find("\r\n\r\n") == std::string::npos ||
        response.find(kSecret) != std::string::npos) {
        std::abort();
    }
    return 0;
}
