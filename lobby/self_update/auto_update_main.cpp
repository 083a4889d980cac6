// AutoUpdate: brings the lobby's own files up to date before a login. The lobby starts it
// from the install root and waits for it.

#include "lobby/self_update/lobby_files_update.h"
#include "lobby/update/confined_path.h"
#include "platform/text/gbk_text.h"

#include <cstring>
#include <iostream>

namespace {

using namespace lobby::self_update;

// Returned when the arguments are wrong. It is not one of the updater codes, so the lobby's
// ReactToUpdater maps it to kUpdaterFailed, the same as an unknown status.
constexpr int kUsageError = 64;

constexpr const char* kHelp =
    "usage: AutoUpdate reserved AUTOSERVER_INI \"UPDATEMODE=0|1;UPDATESITE=SITE;\"\n"
    "\n"
    "Compares the lobby's files in the folder of AUTOSERVER_INI (the program folder) with\n"
    "the key file VudeVori/Lobby.key of the update servers listed there (only the server of\n"
    "section SITE, such as SERVER1, unless SITE is SERVER0 or empty), and fetches every file\n"
    "that differs from VudeVori/Lobby/, each checked for its length and MD5 digest before it\n"
    "replaces the old one. UPDATEMODE=1 marks a check the user asked for.\n"
    "\n"
    "Exit status. The lobby's updater codes are 32-bit values 0xFFFF0000 to 0xFFFF0010, but\n"
    "a process ends with an 8-bit status, so each code is given as its low byte and the lobby\n"
    "compares only that byte:\n"
    "    0  (0xFFFF0000)  the lobby is up to date\n"
    "    1  (0xFFFF0001)  some files were replaced, others failed: run again\n"
    "    2  (0xFFFF0002)  the lobby must close (not given by this updater)\n"
    "    3  (0xFFFF0003)  update check failed: no server gave a valid key file, or no file\n"
    "                     could be fetched\n"
    "   16  (0xFFFF0010)  files were replaced: the lobby must restart\n"
    "   64                usage error (the lobby treats it as a failed check)\n";

} // namespace

int main(int argc, char** argv) {
    // Only a lone "--help" or "-h" prints the help to stdout and exits 0. Any other single
    // argument falls through to the usage check below.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kHelp;
        return 0;
    }
    // argv[1] is never read. Only the AUTOSERVER_INI path must be non-empty; argv[3] may be
    // anything, since OptionValue gives an empty site when UPDATESITE is missing.
    if (argc != 4 || argv[2][0] == '\0') {
        std::cerr << kHelp;
        return kUsageError;
    }
    LobbyFilesUpdate update;
    update.auto_server_path = argv[2];
    update.chosen_site = OptionValue(argv[3], "UPDATESITE");
    // Log lines go to stderr as UTF-8. That keeps stdout to the "fetched" and "refused" lines
    // alone, which the tests compare byte for byte.
    update.log = [](const platform::GbkText& line) {
        std::cerr << "AutoUpdate: " << line.ToUtf8() << "\n";
    };
    update.on_file = [](const lobby::update::FileReport& report) {
        if (report.fetched) {
            std::cout << "fetched " << lobby::update::PrintableName(report.name) << "\n";
        } else {
            std::cout << "refused " << lobby::update::PrintableName(report.name) << ": "
                      << report.reason << "\n";
        }
    };
    // UpdateLobbyFiles returns a 32-bit code; for example, 0xFFFF0010 becomes exit status 16
    // through ExitStatusOf.
    return ExitStatusOf(UpdateLobbyFiles(update));
}
