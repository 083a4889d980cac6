/*
 * Fills a program folder with client settings files made from the templates in the data folder's
 * "client" subfolder. WriteClientFiles checks both folders first, then takes each regular file in
 * turn: it reads the text, fills in the two port placeholders, appends a [CHANNEL] section with
 * the hex key and IV to "Lobby.ini" alone, converts the text to GBK and writes it atomically under
 * the same name. A template that cannot be read is skipped. The first write that fails stops the
 * loop and names the output path.
 */
#include "local_platform/client_files.h"
#include "platform/text/hex_text.h"

#include "platform/file_io.h"
#include "platform/text/code_page.h"

#include <filesystem>

namespace local_platform {
namespace {

namespace fs = std::filesystem;

std::string Hex(const uint8_t* data, size_t size) {
    return platform::EncodeHex({data, size});
}

// Each search resumes just past the inserted text, so a replacement that itself contains `from` is
// not rescanned. For example, "{A}{A}" with from "{A}" gets exactly two replacements.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

} // namespace

bool WriteClientFiles(const std::string& data_folder, const std::string& programFolder,
                      uint16_t authPort, uint16_t httpPort, const channel::ChannelKeys& keys,
                      std::string* error) {
    fs::path templates = fs::path(data_folder) / "client";
    std::error_code failure;
    // Nothing is written when the template folder is missing or the output folder cannot be made.
    // Passing `failure` keeps is_directory from throwing on an unreadable path.
    if (!fs::is_directory(templates, failure) || !platform::MakeDirs(programFolder)) {
        if (error) {
            *error =
                "no client templates in " + templates.string() + " or no folder " + programFolder;
        }
        return false;
    }
    // Files are written in whatever order the directory lists them. If a write fails partway, the
    // files already written depend on that order.
    for (const auto& entry : fs::directory_iterator(templates, failure)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        auto text = platform::ReadWholeFile(entry.path().string());
        if (!text) {
            continue;
        }
        ReplaceAll(*text, "{AUTH_PORT}", std::to_string(authPort));
        ReplaceAll(*text, "{HTTP_PORT}", std::to_string(httpPort));
        // The name comparison is exact and case-sensitive, so a template named "lobby.ini" gets no
        // [CHANNEL] section.
        if (entry.path().filename() == "Lobby.ini") {
            *text += "\n[CHANNEL]\nKEY=" + Hex(keys.key.data(), keys.key.size()) +
                     "\nIV=" + Hex(keys.iv.data(), keys.iv.size()) + "\n";
        }
        fs::path out = fs::path(programFolder) / entry.path().filename();
        if (!platform::WriteFileAtomic(out.string(), platform::Utf8ToGbk(*text), 0644)) {
            if (error) {
                *error = "cannot write " + out.string();
            }
            return false;
        }
    }
    return true;
}

} // namespace local_platform
