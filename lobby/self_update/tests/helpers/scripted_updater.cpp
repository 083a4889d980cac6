// A stand-in updater: appends its arguments to the file named by SCRIPTED_UPDATER_LOG and
// ends with the next status of SCRIPTED_UPDATER_STATUSES ("1,0": 1 on the first run, 0 on
// the second), taken in turn by counting the runs already logged. "sleep" sleeps for a
// minute instead; "kill" ends by SIGKILL.

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const char* logPath = std::getenv("SCRIPTED_UPDATER_LOG");
    const char* statuses = std::getenv("SCRIPTED_UPDATER_STATUSES");
    if (!logPath || !statuses) {
        return 99;
    }
    int runs = 0;
    {
        std::ifstream log(logPath);
        std::string line;
        while (std::getline(log, line)) {
            ++runs;
        }
    }
    {
        std::ofstream log(logPath, std::ios::app);
        for (int i = 1; i < argc; ++i) {
            log << (i > 1 ? "|" : "") << argv[i];
        }
        log << "\n";
    }
    std::vector<std::string> script;
    std::stringstream list(statuses);
    for (std::string item; std::getline(list, item, ',');) {
        script.push_back(item);
    }
    std::string next = runs < static_cast<int>(script.size()) ? script[runs] : "0";
    if (next == "sleep") {
        ::sleep(60);
        return 0;
    }
    if (next == "kill") {
        ::raise(SIGKILL);
    }
    return std::atoi(next.c_str());
}
