#pragma once

#include "engine/testing/scratch_folder.h"

#include <clocale>
#include <cstdlib>
#include <string>

namespace engine::test {

// Switches LC_NUMERIC to a locale whose decimal point is ',' (as GTK may do) for the
// lifetime of the object, compiling one into a scratch folder when none is installed.
class CommaDecimalLocale {
  public:
    CommaDecimalLocale() {
        previous_ = std::setlocale(LC_NUMERIC, nullptr);
        if (Switch()) {
            return;
        }
        std::string command =
            "localedef -i de_DE -f UTF-8 '" + folder_.slash() + "de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            return;
        }
        const char* old_path = std::getenv("LOCPATH");
        if (old_path) {
            old_locpath_ = old_path;
        }
        had_locpath_ = old_path != nullptr;
        setenv("LOCPATH", folder_.path().c_str(), 1);
        changed_locpath_ = true;
        Switch();
    }
    ~CommaDecimalLocale() {
        std::setlocale(LC_NUMERIC, previous_.c_str());
        if (changed_locpath_) {
            if (had_locpath_) {
                setenv("LOCPATH", old_locpath_.c_str(), 1);
            } else {
                unsetenv("LOCPATH");
            }
        }
    }
    bool active() const { return active_; }

  private:
    bool Switch() {
        active_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr &&
                  std::localeconv()->decimal_point[0] == ',';
        return active_;
    }

    ScratchFolder folder_;
    std::string previous_;
    std::string old_locpath_;
    bool had_locpath_ = false;
    bool changed_locpath_ = false;
    bool active_ = false;
};

} // namespace engine::test
