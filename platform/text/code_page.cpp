#include "platform/text/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace platform {
namespace {

constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";

// An iconv descriptor is not safe to share between threads, so each thread keeps its own
// pair; opening one per call would cost more than the conversion of a short text.
class Converter {
  public:
    Converter(const char* to, const char* from, const char* fallbackFrom)
        : handle_(iconv_open(to, from)) {
        if (handle_ == kInvalid && fallbackFrom != nullptr) {
            handle_ = iconv_open(to, fallbackFrom);
        }
        if (handle_ == kInvalid) {
            throw std::runtime_error("no iconv conversion for the GBK code page");
        }
    }
    ~Converter() { iconv_close(handle_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    enum class Stop { Done, Invalid, Incomplete };

    // Converts as much of `input` as possible, appending to `output`; `input` is advanced
    // past what was consumed.
    Stop Run(std::string_view& input, std::string& output) {
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        char buffer[1024];
        while (!input.empty()) {
            char* in = const_cast<char*>(input.data());
            size_t inLeft = input.size();
            char* out = buffer;
            size_t outLeft = sizeof buffer;
            size_t result = iconv(handle_, &in, &inLeft, &out, &outLeft);
            int error = errno;
            output.append(buffer, static_cast<size_t>(out - buffer));
            input.remove_prefix(input.size() - inLeft);
            if (result != static_cast<size_t>(-1)) {
                continue;
            }
            if (error == E2BIG) {
                continue;
            }
            return error == EINVAL ? Stop::Incomplete : Stop::Invalid;
        }
        return FlushShiftState(output);
    }

  private:
    static inline const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);

    Stop FlushShiftState(std::string& output) {
        char buffer[16];
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        iconv(handle_, nullptr, nullptr, &out, &outLeft);
        output.append(buffer, static_cast<size_t>(out - buffer));
        return Stop::Done;
    }

    iconv_t handle_;
};

Converter& GbkToUtf8Converter() {
    thread_local Converter converter("UTF-8", "GBK", "CP936");
    return converter;
}

Converter& Utf8ToGbkConverter() {
    thread_local Converter converter("GBK", "UTF-8", nullptr);
    return converter;
}

// Length of the well-formed UTF-8 sequence at the front of `text`, else 1, so that an
// unconvertible character is skipped whole and each byte of a damaged one on its own.
size_t Utf8SequenceLength(std::string_view text) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    size_t length = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
    if (length == 1 || length > text.size()) {
        return 1;
    }
    // The second byte's range excludes overlong forms, surrogates and values above U+10FFFF.
    unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (byte(1) < low || byte(1) > high) {
        return 1;
    }
    for (size_t i = 2; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return length;
}

size_t SkipGbk(std::string_view text) {
    return GbkCharLength(text, 0);
}

template <typename Skip>
std::optional<std::string> Convert(Converter& converter, std::string_view input,
                                   std::string_view replacement, Skip skip, bool strict) {
    std::string output;
    output.reserve(input.size() * 3 / 2 + 1);
    while (true) {
        if (converter.Run(input, output) == Converter::Stop::Done) {
            return output;
        }
        if (strict) {
            return std::nullopt;
        }
        output.append(replacement);
        input.remove_prefix(skip(input));
    }
}

} // namespace

std::size_t GbkCharLength(std::string_view gbk, std::size_t position) {
    if (position + 1 < gbk.size() && IsGbkLeadByte(static_cast<unsigned char>(gbk[position])) &&
        IsGbkTrailByte(static_cast<unsigned char>(gbk[position + 1]))) {
        return 2;
    }
    return 1;
}

std::string GbkToUtf8(std::string_view gbk) {
    return *Convert(GbkToUtf8Converter(), gbk, kUtf8Replacement, SkipGbk, false);
}

std::string Utf8ToGbk(std::string_view utf8) {
    return *Convert(Utf8ToGbkConverter(), utf8, "?", Utf8SequenceLength, false);
}

std::optional<std::string> TryGbkToUtf8(std::string_view gbk) {
    return Convert(GbkToUtf8Converter(), gbk, kUtf8Replacement, SkipGbk, true);
}

std::optional<std::string> TryUtf8ToGbk(std::string_view utf8) {
    return Convert(Utf8ToGbkConverter(), utf8, "?", Utf8SequenceLength, true);
}

} // namespace platform
