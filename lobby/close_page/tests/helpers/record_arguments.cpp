// A stand-in outside program: writes its arguments, one a line, to the file named by
// RECORD_ARGUMENTS_FILE.

#include <cstdlib>
#include <fstream>

int main(int argc, char** argv) {
    const char* path = std::getenv("RECORD_ARGUMENTS_FILE");
    if (!path) {
        return 1;
    }
    std::ofstream out(path);
    for (int i = 1; i < argc; ++i) {
        out << argv[i] << "\n";
    }
    return 0;
}
