/*
 * Keeps the proxy setting read from the file at construction and turns what the boxes hold into
 * records. Open fills the boxes, and RecordOf cuts and checks them. Save writes a complete record
 * and closes the panel, while Test hands the record to ProxyTest on the panel's socket. The test's
 * end comes back through the callback given to test_, and Tick drives its time limit.
 */
#include "login_panel/proxy/proxy_panel.h"

#include "login_panel/login_texts.h"

namespace login_panel {
namespace {

constexpr std::string_view kChooseAType = "请先选择一种代理方式!";
constexpr std::string_view kIncomplete = "请填写完整的代理信息!";
constexpr std::string_view kIncompleteCaption = "测试代理";
constexpr std::string_view kTestCaption = "代理测试";
constexpr std::string_view kSaveFailed = "代理设置保存失败，请检查程序文件夹是否可写!";
constexpr std::string_view kInvalidForLogin = "无效的代理服务器地址或端口！";

bool IsProxyType(uint16_t type) {
    return type == kProxySocks5 || type == kProxyHttp11;
}

} // namespace

ProxyPanel::ProxyPanel(std::string pxyPath, network_link::LinkSocket& testSocket,
                       const platform::Clock& clock, ProxyPanelView& view)
    : path_(std::move(pxyPath)), socket_(testSocket), view_(view), record_(ReadProxyFile(path_)),
      test_(testSocket, clock,
            [this](const platform::GbkText& text, bool ok) { view_.TestFinished(text, ok); }) {
    // From here on, the socket's events go to test_.
    socket_.SetSink(&test_);
}

ProxyPanel::~ProxyPanel() = default;

ProxyBoxes ProxyPanel::Open() const {
    ProxyBoxes boxes;
    // A stored type that is neither SOCKS5 nor HTTP 1.1 shows as none, so the switch always lands
    // on one of its three states.
    boxes.type = IsProxyType(record_.type) ? record_.type : uint16_t{kProxyNone};
    boxes.host = record_.host;
    boxes.port = record_.port;
    boxes.user = record_.user;
    boxes.password = record_.password;
    return boxes;
}

ProxyRecord ProxyPanel::RecordOf(const ProxyBoxes& boxes, bool* complete) {
    ProxyRecord record;
    record.type = IsProxyType(boxes.type) ? boxes.type : uint16_t{kProxyNone};
    SetProxyField(record.host, boxes.host);
    SetProxyField(record.port, boxes.port);
    SetProxyField(record.user, boxes.user);
    SetProxyField(record.password, boxes.password);
    if (complete) {
        *complete = IsProxyComplete(record);
    }
    return record;
}

bool ProxyPanel::Save(const ProxyBoxes& boxes) {
    bool complete = false;
    ProxyRecord record = RecordOf(boxes, &complete);
    if (!complete) {
        // A setting that cannot be used is not stored: every later login would fail on it.
        view_.ShowMessage(platform::GbkText::FromUtf8(kIncomplete),
                          platform::GbkText::FromUtf8(kIncompleteCaption));
        return false;
    }
    if (!WriteProxyFile(path_, record)) {
        view_.ShowMessage(platform::GbkText::FromUtf8(kSaveFailed),
                          platform::GbkText::FromUtf8(kIncompleteCaption));
        return false;
    }
    // The kept setting changes only after the file is written, so a failed write leaves logins on
    // the old setting.
    record_ = record;
    view_.PanelClosed();
    return true;
}

void ProxyPanel::Exit() {
    view_.PanelClosed();
}

bool ProxyPanel::Test(const ProxyBoxes& boxes, uint16_t lobbyPort, const std::string& lobbyHost) {
    // A second press during a running test does nothing and shows no message.
    if (test_.running()) {
        return false;
    }
    if (!IsProxyType(boxes.type)) {
        view_.ShowMessage(platform::GbkText::FromUtf8(kChooseAType),
                          platform::GbkText::FromUtf8(kTestCaption));
        return false;
    }
    bool complete = false;
    ProxyRecord record = RecordOf(boxes, &complete);
    if (!complete) {
        view_.ShowMessage(platform::GbkText::FromUtf8(kIncomplete),
                          platform::GbkText::FromUtf8(kIncompleteCaption));
        return false;
    }
    record_ = record; // the test tries what the boxes hold, and logins use it from now on
    view_.TestStarted();
    platform::GbkText refusal;
    // A test that cannot start is still reported through TestFinished as a failure, so the view
    // leaves its busy state. record_ keeps the new setting either way.
    if (!test_.Start(record, lobbyPort, lobbyHost, &refusal)) {
        view_.TestFinished(refusal, false);
        return false;
    }
    return true;
}

void ProxyPanel::Tick() {
    test_.Tick();
}

void ProxyPanel::ShowTestResult(const platform::GbkText& text) {
    view_.ShowMessage(text, platform::GbkText::FromUtf8(kTestCaption));
}

platform::GbkText ProxyPanel::LoginRefusal() const {
    // No proxy needs nothing more. A chosen type must pass IsProxyComplete, and any other stored
    // type is refused.
    if (record_.type == kProxyNone) {
        return {};
    }
    if (IsProxyType(record_.type) && IsProxyComplete(record_)) {
        return {};
    }
    return platform::GbkText::FromUtf8(kInvalidForLogin);
}

} // namespace login_panel
