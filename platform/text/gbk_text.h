#pragma once

#include "platform/text/code_page.h"

#include <compare>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// A text in the GBK code page. The program keeps UTF-8 in plain strings and GBK in this
// type, so a text handed to the wrong side, or converted twice, does not compile: the
// bytes come in only through FromBytes (the wire, files, the engine's byte-level setters)
// or FromUtf8, and go out only through Bytes() or ToUtf8().
class GbkText {
  public:
    GbkText() = default;

    // Bytes already in GBK, as read from a message, a file or an engine element.
    static GbkText FromBytes(std::string gbk) { return GbkText(std::move(gbk)); }
    static GbkText FromBytes(std::string_view gbk) { return GbkText(std::string(gbk)); }
    static GbkText FromBytes(const char* gbk) { return GbkText(std::string(gbk)); }
    // A fixed field of a record: the bytes up to the first NUL, or the whole field.
    template <std::size_t N> static GbkText FromField(const char (&field)[N]) {
        std::size_t length = 0;
        while (length < N && field[length] != '\0') {
            ++length;
        }
        return GbkText(std::string(field, length));
    }
    // A character GBK cannot hold becomes '?' (Utf8ToGbk).
    static GbkText FromUtf8(std::string_view utf8) { return GbkText(Utf8ToGbk(utf8)); }

    const std::string& Bytes() const { return bytes_; }
    // A byte that starts no GBK character becomes U+FFFD (GbkToUtf8).
    std::string ToUtf8() const { return GbkToUtf8(bytes_); }

    bool Empty() const { return bytes_.empty(); }
    std::size_t Size() const { return bytes_.size(); }

    friend bool operator==(const GbkText&, const GbkText&) = default;
    friend auto operator<=>(const GbkText&, const GbkText&) = default;

  private:
    explicit GbkText(std::string gbk) : bytes_(std::move(gbk)) {}

    std::string bytes_;
};

} // namespace platform
