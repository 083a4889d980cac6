#pragma once

#include <stdexcept>

namespace channel {

// Thrown by PayloadReader and PayloadWriter. A message handler catches it once, around
// the whole decode, and drops the message: nothing half-decoded is ever used.
class PayloadError : public std::runtime_error {
  public:
    enum class Kind {
        kTruncated,   // a field needs more bytes than the payload has left
        kTextTooLong, // a text does not fit its local width (terminator included)
        kOverflow,    // a writer would pass its capacity
    };

    PayloadError(Kind kind, const char* what) : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

  private:
    Kind kind_;
};

} // namespace channel
