#pragma once

#include "platform/text/gbk_text.h"

#include <string>
#include <string_view>

namespace login_panel {

// The texts the login conversation shows, as UTF-8 source literals. They become GBK
// (platform::GbkText::FromUtf8) where they are shown.
namespace text {
inline constexpr std::string_view kConnected = "连接服务器成功,准备登录...";
inline constexpr std::string_view kLoggingIn = "正在登录...";
inline constexpr std::string_view kVersionRefused = "客户端版本不符,请重新安装或下载最新版本!";
inline constexpr std::string_view kConnectFailedProxy =
    "连接服务器失败，请测试你的代理服务器是否正常！(%d)";
inline constexpr std::string_view kConnectFailed = "连接服务器失败，请检查你的网络是否正常！(%d)";
inline constexpr std::string_view kDisconnected =
    "与服务器的连接断开，请检查你的网络是否正常！(%d)";
inline constexpr std::string_view kDisconnectedLog = "与服务器连接断开:%d";
inline constexpr std::string_view kTimedOut = "登录服务器超时，请检查你的网络是否正常！";
inline constexpr std::string_view kUnknownResult = "认证失败！错误编号: %d";
} // namespace text

// The table text of a login result code, UTF-8; empty for a code without a table text.
// Code 1 carries the server's own message instead and has no table text.
std::string_view ResultCodeText(int code);

// The text shown for a refused login: the server's message for code 1, the table text for
// a tabled code, else the numbered fallback.
platform::GbkText LoginFailureText(int code, const platform::GbkText& serverMessage);

// Fills the single "%d" of a format with a number.
std::string WithNumber(std::string_view format, int number);

} // namespace login_panel
