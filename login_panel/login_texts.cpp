/*
 * Turns login result codes into the text shown to the user. ResultCodeText scans a fixed table of
 * code and UTF-8 text pairs. LoginFailureText uses the server's own message for code 1, then the
 * table, then the numbered fallback built by WithNumber, and converts the chosen UTF-8 text to
 * GBK.
 */
#include "login_panel/login_texts.h"

#include "platform/text/code_page.h"

#include <array>
#include <utility>

namespace login_panel {
namespace {

// Codes are not sorted and some share a text (3 and 9, 54 and 66). The lookup scans linearly, so a
// code listed twice would return its first entry.
constexpr std::array<std::pair<int, std::string_view>, 45> kResultTexts{{
    {2, "PT帐号正确，需要注册平台帐号。"},
    {3, "您所输入的帐号不存在，请重新输入。"},
    {9, "您所输入的帐号不存在，请重新输入。"},
    {4, "您所输入的密码不正确，请重新输入。"},
    {5, "未知的帐号类型"},
    {6, "本地认证帐号类型错误（本地认证只能使用USERID类型）"},
    {7, "向玩家中心发送协议失败"},
    {8, "向PTSVR发送协议失败"},
    {10, "没有认证标志（游戏认证）"},
    {11, "数据库错误，错误信息在errmsg中"},
    {12, "表所在数据库连接未找到"},
    {20, "认证太过于频繁"},
    {21, "密码重试次数太多"},
    {22, "账号被大厅服务器锁定"},
    {23, "没有连接上认证服务器或者别的服务器"},
    {51, "玩家中心拒绝该帐号登录"},
    {52, "玩家中心拒绝该IP登录"},
    {53, "玩家中心数据库错误"},
    {54, "区号错误"},
    {66, "区号错误"},
    {61, "数字帐号错误"},
    {62, "拒绝登录"},
    {63, "游戏或服务器编号错误"},
    {64, "硬件码错误"},
    {65, "SESSIONID错误"},
    {97, "对不起，认证超时，请重新登陆！"},
    {98, "对不起，系统错误，请稍后登陆！"},
    {99, "failed"},
    {101, "对不起，您输入的用户名不存在，请确认后重新登陆！"},
    {102, "对不起，您输入的密码错误，请确认后重新登陆！"},
    {103, "对不起，发生未知错误，请稍后登陆！"},
    {104, "未绑定秘宝！"},
    {105, "密宝时间漂移过大，请稍后再试一次！"},
    {106, "目前网络状况不稳定，请输入\"Veyra密宝\"用户服务卡上\"用户服务号\"的最后6位进行登录。"},
    {107, "您输入的用户名已存在，请重新选择您的用户名！"},
    {108, "本系统已全面升级为Veyra通行证体系，请根据系统提示升级您的Veyra通行证！"},
    {109, "对不起，您分配到的数字帐号有异常！"},
    {110, "您的帐号已在其他区登陆，请使用正确的帐号登陆本区！"},
    {111, "gameid_existed"},
    {112, "pt_unlogined"},
    {113, "user_locked"},
    {114, "need_ekey"},
    {115, "need_ecard_pwd"},
    {116, "need_ecard_no"},
    {117, "last_Result"},
}};

} // namespace

std::string_view ResultCodeText(int code) {
    for (const auto& [tabled, text] : kResultTexts) {
        if (tabled == code) {
            return text;
        }
    }
    return {};
}

platform::GbkText LoginFailureText(int code, const platform::GbkText& serverMessage) {
    if (code == 1) {
        return serverMessage;
    }
    std::string_view tabled = ResultCodeText(code);
    if (!tabled.empty()) {
        return platform::GbkText::FromUtf8(tabled);
    }
    // A code with no table entry, such as 200, is shown as the fallback format with 200 in place
    // of its placeholder.
    return platform::GbkText::FromUtf8(WithNumber(text::kUnknownResult, code));
}

std::string WithNumber(std::string_view format, int number) {
    std::string out(format);
    size_t at = out.find("%d");
    if (at != std::string::npos) {
        // Only the first "%d" is replaced; a format without one comes back unchanged.
        out.replace(at, 2, std::to_string(number));
    }
    return out;
}

} // namespace login_panel
