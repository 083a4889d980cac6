/*
 * Tests IsWebAddress, which accepts only complete http and https addresses.
 */
#include "platform/text/web_address.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The scheme may be in any case but must be followed by "//" and a host. Other schemes, a leading
// space, and spaces, tabs, DEL or an embedded NUL anywhere fail. High bytes from GBK text pass.
TEST(WebAddress, OnlyWholeWebAddressesPass) {
    struct Case {
        std::string address;
        bool web;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/banner/bottom.html", true},
        {"HTTPS://a.example/x?y=1&z=2", true},
        // GBK text in a path is left to the browser to encode.
        {"http://a.example/\xC4\xE3\xBA\xC3.html", true},
        {"", false},
        {"http://", false},
        {"https://", false},
        {"ftp://a.example/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"app:12", false},
        {"about:blank", false},
        {" http://a.example/", false},
        {"http://a.example/a b", false},
        {"http://a.example/\tx", false},
        {"http://a.example/\x7F", false},
        {std::string("http://a.example/\0x", 19), false},
        {"http:/a.example/", false},
        {"https:///path", false},
        {"/usr/bin/xterm", false},
        {"--help", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::IsWebAddress(c.address), c.web) << c.address;
    }
}

} // namespace
