/*
 * Returns the launch tip texts, each written in UTF-8 here and converted to GBK by
 * platform::Utf8ToGbk; StartFailedTip appends the error code after a '#'.
 */
#include "game_launch/launch_texts.h"

#include "platform/text/code_page.h"

namespace game_launch {

std::string DebugModeTip() {
    return platform::Utf8ToGbk("当前为调试模式，请手动启动客户端程序。");
}

std::string StartFailedTip(int error_code) {
    return platform::Utf8ToGbk("启动游戏程序失败! #" + std::to_string(error_code));
}

std::string RefusedLaunchTip() {
    return platform::Utf8ToGbk("游戏名称或启动凭证无效，未启动游戏程序。");
}

std::string NoLaunchBlockTip() {
    return platform::Utf8ToGbk("无法写入游戏启动数据，未启动游戏程序。");
}

} // namespace game_launch
