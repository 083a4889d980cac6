// restool: the skin author's tool for resource packs.
//
//   restool pack <folder> <pack> [-p password]      pack a folder
//   restool list <pack>                             list the entries
//   restool extract <pack> <folder> [-p password]   extract every entry
//   restool check <pack> <description> [-p password]
//        check a description (a file on disk, else an entry of the pack) against the pack
//   restool topng <texture> <png>                   any engine texture to a 32-bit PNG
//   restool toraw <image> <texture>                 any engine texture to the raw format
//
// The exit status is 0 only when everything went right; every problem is printed.

#include "engine/tools/restool/description_check.h"
#include "engine/tools/restool/pack_archive.h"
#include "engine/tools/restool/texture_convert.h"

#include "platform/file_io.h"
#include "platform/text/code_page.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::fputs("usage: restool pack <folder> <pack> [-p password]\n"
               "       restool list <pack>\n"
               "       restool extract <pack> <folder> [-p password]\n"
               "       restool check <pack> <description> [-p password]\n"
               "       restool topng <texture> <png>\n"
               "       restool toraw <image> <texture>\n",
               stderr);
    return 2;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "restool: %s\n", message.c_str());
    return 1;
}

int Report(const std::vector<std::string>& problems) {
    for (const std::string& p : problems) {
        std::fprintf(stderr, "restool: %s\n", p.c_str());
    }
    return problems.empty() ? 0 : 1;
}

int Pack(const std::string& folder, const std::string& pack, const std::string& password) {
    std::vector<restool::PackFile> files;
    std::string error = restool::CollectFolder(folder, files);
    if (error.empty()) {
        error = restool::WritePack(pack, files, password);
    }
    if (!error.empty()) {
        return Fail(error);
    }
    std::printf("%zu files packed into %s\n", files.size(), pack.c_str());
    return 0;
}

int List(const std::string& pack) {
    std::vector<restool::PackEntry> entries;
    std::string error = restool::ListPack(pack, entries);
    if (!error.empty()) {
        return Fail(error);
    }
    for (const auto& e : entries) {
        std::printf("%10llu %10llu %s %s\n", static_cast<unsigned long long>(e.size),
                    static_cast<unsigned long long>(e.compressed_size), e.encrypted ? "E" : "-",
                    platform::GbkToUtf8(e.name).c_str());
    }
    return 0;
}

int Check(const std::string& pack, const std::string& description, const std::string& password) {
    std::vector<restool::PackFile> files;
    std::string error = restool::ReadPack(pack, password, files);
    if (!error.empty()) {
        return Fail(error);
    }
    std::optional<std::string> xml = platform::ReadWholeFile(description);
    if (!xml) {
        const std::string key = restool::PackKey(platform::Utf8ToGbk(description));
        for (const auto& f : files) {
            if (restool::PackKey(f.name) == key) {
                xml = f.data;
            }
        }
    }
    if (!xml) {
        return Fail(description + ": neither a file nor an entry of the pack");
    }
    restool::DescriptionCheck check;
    check.decode_texture = restool::TextureDecodeError;
    std::vector<std::string> problems = restool::CheckDescription(*xml, files, check);
    if (problems.empty()) {
        std::printf("%s: sound\n", description.c_str());
    }
    return Report(problems);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    std::string password;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-p" && i + 1 < argc) {
            password = argv[++i];
        } else {
            args.push_back(a);
        }
    }
    if (args.empty()) {
        return Usage();
    }
    const std::string& command = args[0];
    if (command == "pack" && args.size() == 3) {
        return Pack(args[1], args[2], password);
    }
    if (command == "list" && args.size() == 2) {
        return List(args[1]);
    }
    if (command == "extract" && args.size() == 3) {
        return Report(restool::ExtractPack(args[1], password, args[2]));
    }
    if (command == "check" && args.size() == 3) {
        return Check(args[1], args[2], password);
    }
    if (command == "topng" && args.size() == 3) {
        const std::string error = restool::ConvertToPng(args[1], args[2]);
        return error.empty() ? 0 : Fail(error);
    }
    if (command == "toraw" && args.size() == 3) {
        const std::string error = restool::ConvertToRaw(args[1], args[2]);
        return error.empty() ? 0 : Fail(error);
    }
    return Usage();
}
