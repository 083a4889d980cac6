#include "lobby/frame/main_frame.h"

#include "engine/resources/resource_manager.h"
#include "lobby/close_page/close_page.h"
#include "lobby/core/fixed_text.h"
#include "lobby/core/lobby_texts.h"
#include "lobby/core/tool_target.h"
#include "lobby/frame/browser_web_commands.h"
#include "lobby/media_filters/media_filters.h"
#include "lobby/rooms/tab_caption.h"
#include "platform/file_io.h"
#include "platform/path_mapping.h"
#include "platform/profile_ini.h"
#include "platform/text/code_page.h"
#include "platform/window/controls.h"
#include "platform/window/desktop.h"
#include "platform/window/dialogs.h"

#include <cstdio>
#include <filesystem>

namespace lobby {

namespace {

constexpr int kTitleHeight = 40;
constexpr int kPanelBarWidth = 240;
constexpr int kSplitWidth = 13;
constexpr int kUserBarHeight = 91;
constexpr int kLabelBarHeight = 32;
constexpr int kPageButtonsHeight = 30;
constexpr int kBannerWidth = 300;
constexpr int kBannerHeight = 28;
constexpr int kToolButtonsOnBar = 4;
constexpr std::int64_t kRefreshSeconds = 30 * 60;
constexpr std::uintptr_t kHotKeyId = 1000;

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kDarkOutline = 0xFF010101;

template <class T> T* Made(engine::Element& parent, std::unique_ptr<T> child, int x, int y) {
    return parent.AddChild(std::move(child), x, y);
}

} // namespace

MainFrame::MainFrame(FrameContext context) : context_(std::move(context)) {}

MainFrame::~MainFrame() {
    Shutdown();
}

std::string MainFrame::Gbk(const char* utf8) const {
    return platform::Utf8ToGbk(utf8);
}

// ------------------------------------------------------------------ building

bool MainFrame::Build() {
    ReadSettings(context_.program_folder, settings_);
    SetHolder(engine::Holder::Interface);
    SetTicked(true);
    friends_.Load(context_.program_folder + "LocalFriends.xml");
    self_updater_ = std::make_unique<SelfUpdater>(context_.program_folder);
    updater_ = self_updater_.get();
    games_ = std::make_unique<GameRooms>(context_.program_folder, *this, Services());
    rooms_ = games_.get();
    installer_ = games_.get();
    auto web_commands = std::make_unique<LobbyWebCommands>(
        context_.program_folder, Services(),
        [this]() -> const panel::LoginResultRecord* { return LoginRecord(); },
        [this] { return MainWindow(); });
    lobby_web_commands_ = web_commands.get();
    web_commands_ = std::move(web_commands);

    panels_ = std::make_unique<PanelHost>(*this, *updater_);
    panels_->LoadFixedPanels(context_.program_folder, MainWindow(), settings_,
                             platform::ScreenRect());
    if (!BuildBackground() || !BuildTitleBar() || !BuildPanelBar() || !BuildMainView() ||
        !BuildBannerAndToolBar()) {
        return false;
    }
    BuildLogo();
    // Alt+L hides and shows the lobby's and the game clients' windows; the lobby's own
    // window through its window system.
    window_toggle_ = window_hiding::EngineWindowToggle({}, [this](unsigned long id, bool show) {
        if (id != platform::DesktopIdOf(MainWindow())) {
            return false;
        }
        platform::ShowWindow(MainWindow(),
                             show ? platform::ShowMode::Show : platform::ShowMode::Hide);
        return true;
    });
    if (!window_hiding::RegisterHideHotKey(MainWindow())) {
        panels_->ShowMessage(texts::HotKeyTaken('L'));
    }
    if (context_.link_library) {
        fetcher_ =
            std::make_unique<OnlineCountFetcher>(*context_.link_library, [window = MainWindow()] {
                platform::PostMessage(window, kMessageOnlineCounts);
            });
        fetcher_->SetServiceAddress(std::string(FieldText(settings_.online_address)));
    }
    if (panels_->game_list()) {
        tree_ = std::make_unique<CatalogueTree>(catalogue_, *panels_->game_list());
    }
    platform::SetWindowTitle(MainWindow(), std::string(FieldText(settings_.title)));
    LayOut(Width(), Height());
    OpenPage(std::string(FieldText(settings_.home_page)));
    OpenBanner(std::string(FieldText(settings_.main_top_banner)));
    // Without a login panel the message says so at once (the program then does not start
    // minimised either).
    if (!panels_->login_holder().loaded()) {
        panels_->ShowMessagePanel(true);
    }
    return true;
}

bool MainFrame::BuildBackground() {
    auto back = std::make_unique<engine::SlicedPanel>();
    if (!back->CreateFromAnimation(Gbk("主背景"), "Default.MainWindowBack", 0, 9, Width(), Height(),
                                   this)) {
        return false;
    }
    background_ = Made(*this, std::move(back), 0, kTitleHeight);
    return background_ != nullptr;
}

bool MainFrame::BuildTitleBar() {
    auto bar = std::make_unique<engine::SlicedPanel>();
    if (!bar->CreateFromAnimation(Gbk("标题栏背景"), "Default.TitleBarBack", 0, 3, Width(),
                                  kTitleHeight, this)) {
        return false;
    }
    title_bar_ = Made(*this, std::move(bar), 0, 0);
    auto sub = std::make_unique<engine::Element>();
    if (!sub->CreateFromTexture(Gbk("标题栏背景"), "Default.TitleSubBack", 0, 0, 0, 0, this)) {
        return false;
    }
    title_sub_ = Made(*title_bar_, std::move(sub), 0, 0);
    title_sub_->Show(false);
    auto text = std::make_unique<OutlinedText>();
    if (!text->Create(Gbk("标题栏内容"), 200, 30, this)) {
        return false;
    }
    title_text_ = Made(*title_bar_, std::move(text), 0, 5);
    title_text_->SetIndent(50);
    title_text_->SetTakesInput(false);
    title_text_->SetColours(kWhite, kDarkOutline);
    title_text_->SetText(platform::GbkText::FromField(settings_.title));
    struct TitleButton {
        engine::Button** slot;
        const char* caption;
        const char* skin;
    } buttons[] = {{&minimise_, "最小化", "Default.TitleBtnMinimize"},
                   {&maximise_, "最大化", "Default.TitleBtnMaximize"},
                   {&restore_, "恢复", "Default.TitleBtnRestore"},
                   {&close_, "关闭", "Default.TitleBtnClose"}};
    for (const TitleButton& b : buttons) {
        auto button = std::make_unique<engine::Button>();
        if (!button->CreateSkinned(Gbk(b.caption), b.skin, this)) {
            return false;
        }
        *b.slot = Made(*title_bar_, std::move(button), 0, 5);
    }
    maximise_->Show(false); // the frame starts maximised
    return true;
}

bool MainFrame::BuildPanelBar() {
    auto bar = std::make_unique<engine::SlicedPanel>();
    if (!bar->CreateFromAnimation("uiPanelBar", "Default.PanelBarBack", 0, 9, kPanelBarWidth,
                                  Height() - kTitleHeight, this)) {
        return false;
    }
    panel_bar_ = Made(*this, std::move(bar), 0, kTitleHeight);
    auto user = std::make_unique<engine::SlicedPanel>();
    if (!user->CreateFromAnimation(Gbk("用户信息栏"), "Default.UserBarBack", 0, 9,
                                   kPanelBarWidth - 10, kUserBarHeight, this)) {
        return false;
    }
    user_bar_ = Made(*panel_bar_, std::move(user), 5, 5);
    auto face = std::make_unique<engine::Element>();
    if (!face->CreateFromTexture(Gbk("头像"), "Default.DefaultFace", 0, 0, 0, 0, this)) {
        return false;
    }
    face_ = Made(*user_bar_, std::move(face), 14, 26);
    auto text = [&](const char* name, int x, int y, int width) -> OutlinedText* {
        auto label = std::make_unique<OutlinedText>();
        if (!label->Create(Gbk(name), width, 18, this)) {
            return nullptr;
        }
        OutlinedText* added = Made(*user_bar_, std::move(label), x, y);
        added->SetTakesInput(false);
        return added;
    };
    nickname_ = text("用户昵称", 72, 24, 150);
    user_number_ = text("用户号码", 72, 44, 150);
    member_ = text("VIP标题", 72, 64, 150);
    if (!nickname_ || !user_number_ || !member_) {
        return false;
    }
    nickname_->SetColours(0xFF1F2328, 0x00000000);
    nickname_->SetText(platform::GbkText::FromUtf8("尚未登录"));
    user_number_->SetColours(0xFF57606A, 0x00000000);
    member_->SetColours(0xFF57606A, 0x00000000);
    auto area = std::make_unique<engine::SlicedPanel>();
    if (!area->CreateFromAnimation(Gbk("游戏列表背景"), "Default.VimbryBack", 0, 9,
                                   kPanelBarWidth - 10, 100, this)) {
        return false;
    }
    tree_area_ = Made(*panel_bar_, std::move(area), 5, 5 + kUserBarHeight + 5);
    if (!task_area_.Build(*panel_bar_, kPanelBarWidth - 10, this)) {
        return false;
    }

    auto split = std::make_unique<engine::SlicedPanel>();
    if (!split->CreateFromAnimation("uiSplitBar", "Default.SplitBtnBack", 0, 9, kSplitWidth, 100,
                                    this)) {
        return false;
    }
    split_bar_ = Made(*this, std::move(split), kPanelBarWidth, kTitleHeight);
    auto left = std::make_unique<engine::Button>();
    auto right = std::make_unique<engine::Button>();
    if (!left->CreateSkinned("uiButton", "Default.SplitBtnHorzL", this) ||
        !right->CreateSkinned("uiButton", "Default.SplitBtnHorzR", this)) {
        return false;
    }
    split_left_ = Made(*split_bar_, std::move(left), 0, 0);
    split_right_ = Made(*split_bar_, std::move(right), 0, 0);
    split_right_->Show(false);
    return true;
}

bool MainFrame::BuildMainView() {
    auto view = std::make_unique<engine::SlicedPanel>();
    if (!view->CreateFromAnimation("uiMainView", "Default.MainViewBack", 0, 9, 100, 100, this)) {
        return false;
    }
    main_view_ = Made(*this, std::move(view), kPanelBarWidth + kSplitWidth, kTitleHeight);
    auto labels = std::make_unique<engine::SlicedPanel>();
    if (!labels->CreateFromAnimation("uiLabelBar", "Default.LabelBarBack", 0, 3, 100,
                                     kLabelBarHeight, this)) {
        return false;
    }
    label_bar_ = Made(*main_view_, std::move(labels), 8, 0);
    auto tab = std::make_unique<RoomTabButton>();
    if (!tab->CreateSkinned(Gbk("游戏大厅"), "Default.LabelBtnTemplet", this)) {
        return false;
    }
    lobby_tab_ = Made(*label_bar_, std::move(tab), 17, 3);
    if (lobby_tab_ == nullptr ||
        !lobby_tab_->Build(platform::GbkText::FromUtf8("游戏大厅"), false, this)) {
        return false;
    }
    lobby_tab_->SetSelected(true);

    auto page = std::make_unique<engine::SlicedPanel>();
    if (!page->CreateFromAnimation("uiMainView", "Default.HtmlViewBack", 0, 9, 100, 100, this)) {
        return false;
    }
    page_frame_ = Made(*main_view_, std::move(page), 8, 6);
    struct PageButton {
        engine::Button** slot;
        const char* caption;
        const char* skin;
    } buttons[] = {{&page_back_, "后退", "Default.HtmlViewBtnBack"},
                   {&page_forward_, "前进", "Default.HtmlViewBtnForward"},
                   {&page_refresh_, "刷新", "Default.HtmlViewBtnRefresh"},
                   {&page_home_, "主页", "Default.HtmlViewBtnHome"}};
    int x = 6;
    for (const PageButton& b : buttons) {
        auto button = std::make_unique<engine::Button>();
        if (!button->CreateSkinned(Gbk(b.caption), b.skin, this)) {
            return false;
        }
        *b.slot = Made(*page_frame_, std::move(button), x, 4);
        x += (*b.slot)->Width() + 4;
    }
    page_back_->Enable(false);
    page_forward_->Enable(false);

    platform::WindowCreation host;
    host.class_name = platform::kStaticClass;
    host.style = platform::kStyleChild | platform::kStyleVisible;
    host.rect = {0, 0, 100, 100};
    host.parent = MainWindow();
    page_host_ = platform::CreateWindow(host);
    page_view_ = engine::WebView::CreateWebView();
    if (page_host_ == nullptr || page_view_->CreateDeferred(page_host_, nullptr) == 0) {
        page_view_.reset(); // no browser without a display; the frame works without it
    }
    return true;
}

bool MainFrame::BuildBannerAndToolBar() {
    auto banner = std::make_unique<engine::SlicedPanel>();
    if (!banner->CreateFromAnimation("uiHtmlBar", "Default.HtmlBarBack", 0, 9, kBannerWidth,
                                     kBannerHeight, this)) {
        return false;
    }
    banner_bar_ = Made(*this, std::move(banner), 0, 6);
    platform::WindowCreation host;
    host.class_name = platform::kStaticClass;
    host.title = "AD";
    host.style = platform::kStyleChild | platform::kStyleVisible;
    host.rect = {0, 0, 100, 100};
    host.parent = MainWindow();
    banner_host_ = platform::CreateWindow(host);
    banner_view_ = engine::WebView::CreateWebView();
    if (banner_host_ == nullptr || banner_view_->CreateDeferred(banner_host_, nullptr) == 0) {
        banner_view_.reset();
    } else {
        banner_view_->SetHostFlags(engine::kWebHostNoBorder | engine::kWebHostNoScrollBars);
        banner_view_->SetFeature(engine::kWebFeatureSilent, 1);
    }

    auto tools = std::make_unique<engine::SlicedPanel>();
    if (!tools->CreateFromAnimation("uiToolBar", "Default.ToolBarBack", 0, 9, 100, 30, this)) {
        return false;
    }
    tool_bar_ = Made(*this, std::move(tools), 0, 5);
    auto overflow = std::make_unique<engine::SlicedPanel>();
    if (!overflow->CreateFromAnimation(Gbk("扩展按钮"), "Default.ToolBarExBack", 0, 9, 100, 40,
                                       this)) {
        return false;
    }
    overflow_bar_ = Made(*this, std::move(overflow), 0, kTitleHeight);
    overflow_bar_->Show(false);
    FillToolBar();
    return true;
}

void MainFrame::BuildLogo() {
    const std::string png = platform::MapPath(
        "ICO\\Title\\" + std::to_string(settings_.logo) + ".png", context_.program_folder);
    if (auto data = platform::ReadWholeFile(png)) {
        engine::AddResource(engine::ResourceKind::Texture, "TITLEICO", data->data(), data->size());
    }
    auto logo = std::make_unique<engine::Element>();
    if (engine::GetTexture("TITLEICO") &&
        logo->CreateFromTexture("LOGO", "TITLEICO", 0, 0, 0, 0, this)) {
        logo_ = Made(*title_bar_, std::move(logo), 12, 4);
        logo_->SetElementCursor(platform::StandardCursor(platform::CursorShape::Hand));
    }
    const std::string ico = platform::MapPath(
        "ICO\\Title\\" + std::to_string(settings_.logo) + ".ico", context_.program_folder);
    window_icon_ = platform::LoadIconFromFile(ico);
    if (window_icon_) {
        platform::SetWindowIcons(MainWindow(), window_icon_, window_icon_);
    }
}

engine::Button* MainFrame::AddToolButton(engine::Element& bar, const std::string& caption, int x,
                                         const char* skin) {
    auto button = std::make_unique<engine::Button>();
    if (!button->CreateSkinned(Gbk("工具按钮"), skin, this)) {
        return nullptr;
    }
    engine::Button* added = Made(bar, std::move(button), x, 0);
    auto text = std::make_unique<OutlinedText>();
    text->Create(caption, added->Width(), added->Height(), this);
    if (OutlinedText* label = Made(*added, std::move(text), 0, 0)) {
        label->SetCentred(true);
        label->SetTakesInput(false);
        const bool light = skin == std::string("Default.ToolBtnExTemplet");
        label->SetColours(light ? 0xFF1F2328 : kWhite, light ? 0x00000000 : kDarkOutline);
        label->SetText(platform::GbkText::FromBytes(caption));
    }
    return added;
}

void MainFrame::ClearToolBar() {
    for (ToolButtonElement& b : tool_buttons_) {
        (void)b.button->Detach(true);
    }
    tool_buttons_.clear();
    if (more_button_) {
        (void)more_button_->Detach(true);
        more_button_ = nullptr;
    }
}

void MainFrame::FillToolBar() {
    ClearToolBar();
    const auto buttons = ReadToolButtons(context_.program_folder + "lobby.zip",
                                         std::string(FieldText(settings_.version)));
    int x = 15;
    int overflow_x = 4;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const bool on_bar = i < kToolButtonsOnBar;
        if (i == kToolButtonsOnBar) {
            more_button_ = AddToolButton(*tool_bar_, Gbk("更 多"), x, "Default.ToolBtnTemplet");
            x += more_button_ ? more_button_->Width() : 0;
        }
        engine::Button* button = on_bar ? AddToolButton(*tool_bar_, buttons[i].caption.Bytes(), x,
                                                        "Default.ToolBtnTemplet")
                                        : AddToolButton(*overflow_bar_, buttons[i].caption.Bytes(),
                                                        overflow_x, "Default.ToolBtnExTemplet");
        if (button == nullptr) {
            continue;
        }
        if (on_bar) {
            x += button->Width();
        } else {
            button->MoveTo(overflow_x, 6);
            overflow_x += button->Width() + 4;
        }
        tool_buttons_.push_back({button, buttons[i].target});
    }
    tool_bar_->SetSize(x + 15, tool_bar_->Height());
    overflow_bar_->SetSize(std::max(overflow_x, 40), 40);
}

// ------------------------------------------------------------------ layout

void MainFrame::OnSize(int width, int height) {
    engine::Element::OnSize(width, height);
    LayOut(width, height);
}

void MainFrame::LayOut(int width, int height) {
    if (!main_view_) {
        return; // not built yet
    }
    LayOutTitleBar(width);
    background_->MoveTo(0, kTitleHeight);
    background_->SetSize(width, height - kTitleHeight);
    const int bar_width = panel_bar_shown_ ? kPanelBarWidth : 0;
    panel_bar_->Show(panel_bar_shown_);
    panel_bar_->SetSize(kPanelBarWidth, height - kTitleHeight);
    LayOutPanelBar(height - kTitleHeight);
    split_bar_->MoveTo(bar_width, kTitleHeight);
    split_bar_->SetSize(kSplitWidth, height - kTitleHeight);
    split_left_->MoveTo(0, (height - kTitleHeight - split_left_->Height()) / 2);
    split_right_->MoveTo(0, (height - kTitleHeight - split_right_->Height()) / 2);

    banner_bar_->MoveTo(title_sub_->Width(), 6);
    tool_bar_->MoveTo(banner_bar_->X() + banner_bar_->Width() + 8, 5);
    if (banner_host_) {
        platform::MoveWindow(banner_host_,
                             {banner_bar_->X() + 2, 8, banner_bar_->X() + banner_bar_->Width() - 2,
                              6 + kBannerHeight - 2});
        if (banner_view_) {
            banner_view_->Move(0, 0, banner_bar_->Width() - 4, kBannerHeight - 4);
        }
    }
    if (more_button_) {
        overflow_bar_->MoveTo(
            std::min(tool_bar_->X() + more_button_->X(), width - overflow_bar_->Width() - 10),
            kTitleHeight - 2);
        overflow_bar_->BringToFront();
    }

    const int view_x = bar_width + kSplitWidth;
    main_view_->MoveTo(view_x, kTitleHeight);
    main_view_->SetSize(width - view_x, height - kTitleHeight);
    const int view_width = main_view_->Width();
    const int view_height = main_view_->Height();
    label_bar_->MoveTo(8, view_height - 6 - kLabelBarHeight);
    label_bar_->SetSize(view_width - 16, kLabelBarHeight);
    page_frame_->MoveTo(8, 6);
    page_frame_->SetSize(view_width - 16, view_height - 6 - kLabelBarHeight - 12);
    PlaceNativeView(page_host_, page_view_.get(), *page_frame_, kPageButtonsHeight);
    rooms_->PlaceRooms({page_frame_->AbsoluteX(), page_frame_->AbsoluteY(),
                        page_frame_->AbsoluteX() + page_frame_->Width(),
                        page_frame_->AbsoluteY() + page_frame_->Height()});
}

void MainFrame::LayOutTitleBar(int width) {
    title_bar_->SetSize(width, kTitleHeight);
    title_text_->SetSize(title_sub_->Width(), 30);
    int x = width - 5 - close_->Width();
    close_->MoveTo(x, 9);
    x -= maximise_->Width();
    maximise_->MoveTo(x, 9);
    restore_->MoveTo(x, 9);
    x -= minimise_->Width();
    minimise_->MoveTo(x, 9);
}

void MainFrame::LayOutPanelBar(int height) {
    constexpr int kTreeTop = 5 + kUserBarHeight + 5;
    // The task area sits 5 pixels above the bottom while it shows; the tree takes the rest.
    int tree_bottom = height - 5;
    if (task_area_.shown()) {
        const int area_y = height - 5 - DownloadTaskArea::kHeight;
        task_area_.area()->MoveTo(5, area_y);
        tree_bottom = area_y - 5;
    }
    tree_area_->SetSize(kPanelBarWidth - 10, std::max(40, tree_bottom - kTreeTop));
    if (panels_ && panels_->game_list()) {
        panel::GameListPanelObject* tree = panels_->game_list();
        tree->Move(tree_area_->AbsoluteX() + 10, tree_area_->AbsoluteY() + 10,
                   tree_area_->Width() - 20, tree_area_->Height() - 20);
        tree->Show(panel_bar_shown_ ? 1 : 0);
    }
}

void MainFrame::PlaceNativeView(platform::WindowHandle host, engine::WebView* view,
                                const engine::Element& frame, int inset_top) {
    if (host == nullptr) {
        return;
    }
    const int x = frame.AbsoluteX() + 1;
    const int y = frame.AbsoluteY() + inset_top;
    const int width = std::max(1, frame.Width() - 2);
    const int height = std::max(1, frame.Height() - inset_top - 1);
    platform::MoveWindow(host, {x, y, x + width, y + height});
    if (view) {
        view->Move(0, 0, width, height);
    }
}

// ------------------------------------------------------------------ input

std::intptr_t MainFrame::OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                                  std::intptr_t lparam) {
    if (code == engine::kNotifyButtonClicked) {
        if (sender->GetParent() == title_bar_) {
            OnTitleButton(sender);
        } else if (sender == split_left_ || sender == split_right_) {
            RunCommand(LobbyCommand::ShowPanelBar, sender == split_right_ ? 1 : 0, {});
        } else if (sender->GetParent() == page_frame_) {
            OnPageButton(sender);
        } else if (sender == lobby_tab_) {
            RunCommand(LobbyCommand::SelectLobbyTab, 0, {});
        } else if (std::string task = task_area_.KeywordOfClose(sender); !task.empty()) {
            OnTaskClose(task);
        } else if (sender->GetParent() != nullptr &&
                   std::find(room_tab_buttons_.begin(), room_tab_buttons_.end(),
                             sender->GetParent()) != room_tab_buttons_.end()) {
            OnRoomTabClose(sender);
        } else if (auto tab = std::find(room_tab_buttons_.begin(), room_tab_buttons_.end(), sender);
                   tab != room_tab_buttons_.end() && games_) {
            games_->launcher().SelectTab((*tab)->key());
        } else {
            OnToolButton(sender);
        }
        return 0;
    }
    if (code == engine::kNotifyLeftButton && sender == logo_ &&
        static_cast<engine::MouseAction>(wparam) == engine::MouseAction::Up) {
        RunCommand(LobbyCommand::SelectLobbyTab, 0, std::string(FieldText(settings_.home_page)));
        return 0;
    }
    return engine::Element::OnNotify(sender, code, wparam, lparam);
}

void MainFrame::OnTitleButton(engine::Element* sender) {
    if (sender == minimise_) {
        platform::ShowWindow(MainWindow(), platform::ShowMode::Minimise);
    } else if (sender == close_) {
        RequestClose();
    } else if (sender == maximise_) {
        platform::ShowWindow(MainWindow(), platform::ShowMode::Maximise);
        maximised_ = true;
        maximise_->Show(false);
        restore_->Show(true);
    } else if (sender == restore_) {
        const platform::Rect screen = platform::ScreenRect();
        const int width = std::min(screen.Width(), 1024);
        const int height = std::min(screen.Height(), 768);
        platform::ShowWindow(MainWindow(), platform::ShowMode::Restore);
        const int x = (screen.Width() - width) / 2;
        const int y = (screen.Height() - height) / 2;
        platform::MoveWindow(MainWindow(), {x, y, x + width, y + height});
        maximised_ = false;
        restore_->Show(false);
        maximise_->Show(true);
    }
}

void MainFrame::OnToolButton(engine::Element* sender) {
    if (sender == more_button_) {
        overflow_bar_->Show(!overflow_bar_->IsVisible());
        overflow_bar_->BringToFront();
        return;
    }
    for (std::size_t i = 0; i < tool_buttons_.size(); ++i) {
        if (tool_buttons_[i].button != sender) {
            continue;
        }
        overflow_bar_->Show(false);
        if (i == 0) {
            RunCommand(LobbyCommand::ShowLogin, 1, {}); // "登 录"
            return;
        }
        const std::string& target = tool_buttons_[i].target;
        if (target.empty()) {
            return;
        }
        if (IsWebCommandTarget(target)) {
            RunCommand(LobbyCommand::RunWebCommand, 0, target);
        } else {
            RunCommand(LobbyCommand::SelectLobbyTab, 0, target);
        }
        return;
    }
}

void MainFrame::OnPageButton(engine::Element* sender) {
    if (sender == page_home_) {
        OpenPage({});
    } else if (page_view_ && sender == page_refresh_) {
        page_view_->Refresh();
    } else if (page_view_ && sender == page_back_ && page_depth_ > 1) {
        page_view_->GoBack();
        --page_depth_;
    } else if (page_view_ && sender == page_forward_ && page_depth_ < page_depth_max_) {
        page_view_->GoForward();
        ++page_depth_;
    }
    page_back_->Enable(page_depth_ > 1);
    page_forward_->Enable(page_depth_ < page_depth_max_);
}

void MainFrame::OpenPage(const std::string& address) {
    const std::string target =
        address.empty() ? std::string(FieldText(settings_.home_page)) : address;
    if (page_view_ && !target.empty()) {
        page_view_->Navigate(target);
        page_depth_max_ = ++page_depth_;
    }
    page_back_->Enable(page_depth_ > 1);
    page_forward_->Enable(false);
}

void MainFrame::OpenBanner(const std::string& address) {
    if (banner_view_ && !address.empty()) {
        banner_view_->Navigate(address);
    }
}

// ------------------------------------------------------------------ commands

void MainFrame::RunCommand(LobbyCommand command, int value, const std::string& text) {
    switch (command) {
    case LobbyCommand::SelectLobbyTab:
        lobby_tab_->SetSelected(true);
        if (games_) {
            games_->launcher().SelectTab(0);
        }
        if (!text.empty()) {
            OpenPage(text);
        }
        break;
    case LobbyCommand::RunWebCommand:
        web_commands_->Run(text);
        break;
    case LobbyCommand::ShowMessagePanel:
        panels_->ShowMessagePanel(value != 0);
        break;
    case LobbyCommand::ShowLogin:
        panels_->ShowLogin(value != 0);
        break;
    case LobbyCommand::ShowPanelBar:
        panel_bar_shown_ = value != 0;
        split_left_->Show(panel_bar_shown_);
        split_right_->Show(!panel_bar_shown_);
        LayOut(Width(), Height());
        break;
    case LobbyCommand::AfterLogin:
        if (panels_->login_panel()) {
            panels_->login_panel()->Show(0);
        }
        AfterLogin();
        break;
    case LobbyCommand::GameFilesChanged:
    case LobbyCommand::GameDownloaded:
        // A game's files are new: its icon in the tree is read again.
        if (value != 0 && tree_) {
            const std::size_t games = tree_->RefreshGameIcons(
                text, [this](const CatalogueGame& game) { return GameImage(game); });
            // Operators and tests follow the tree on the program's output.
            std::printf("lobby: icons of %s read again (%zu games)\n", text.c_str(), games);
            std::fflush(stdout);
            tree_->RefreshCaptions(context_.tree_options, nullptr);
        }
        break;
    case LobbyCommand::ForgetGameCheck:
        if (value != 0 && games_) {
            games_->ForgetCheck(text);
        }
        break;
    }
}

// ------------------------------------------------------------------ LobbyActions

bool MainFrame::GameClientRunning() {
    return rooms_->GameClientRunning();
}

bool MainFrame::MainWindowMinimised() {
    return platform::IsMinimised(MainWindow());
}

void MainFrame::RequestClose() {
    platform::PostMessage(MainWindow(), platform::kMessageClose);
}

void MainFrame::SetRestart() {
    if (context_.restart) {
        *context_.restart = true;
    }
}

void MainFrame::AfterLogin() {
    rooms_->CloseAllRooms();
    OpenPage(std::string(FieldText(settings_.home_page)) +
             "?version=" + std::string(FieldText(settings_.version)));
    if (platform::IsMinimised(MainWindow())) {
        platform::ShowWindow(MainWindow(), platform::ShowMode::Restore);
    }
    if (maximised_) {
        platform::ShowWindow(MainWindow(), platform::ShowMode::Maximise);
    }
    installer_->ForgetCheckedGames();
    panels_->CopyLoginResult();
    media_filters::RegisterMediaFilters(context_.program_folder, [](const std::string& line) {
        std::fprintf(stderr, "lobby: %s\n", line.c_str());
    });
    BuildTree();
    ApplyLobbyZip(context_.program_folder + "lobby.zip", settings_);
    FillToolBar();
    LayOut(Width(), Height());
    RunCommand(LobbyCommand::SelectLobbyTab, 0, {});
}

void MainFrame::BuildTree() {
    catalogue_.Read(context_.program_folder + "vimbry.zip");
    ShowUserBar();
    if (!tree_) {
        return;
    }
    tree_->Clear();
    tree_->Build(context_.tree_options, Gbk("正在获取在线人数"),
                 [this](const CatalogueGame& game) { return GameImage(game); });
    FetchCounts(0);
}

std::int32_t MainFrame::GameImage(const CatalogueGame& game) {
    if (!IsPlainKeyword(game.keyword) || !panels_->game_list()) {
        return kImageGame;
    }
    // A game's program carries no icon here: its folder's "<keyword>.png" stands in.
    const std::string path =
        context_.program_folder + "Games/" + game.keyword + "/" + game.keyword + ".png";
    platform::IconHandle icon = platform::LoadIconFromFile(path);
    if (icon == nullptr) {
        return kImageGame;
    }
    const std::int32_t index = panels_->game_list()->AddIcon(icon);
    platform::DestroyIcon(icon);
    return index >= 0 ? index : kImageGame;
}

void MainFrame::ShowUserBar() {
    if (!panels_->has_login_result()) {
        return;
    }
    const panel::LoginResultRecord& login = panels_->login_result();
    const bool member = login.N14 > 0;
    const std::uint32_t name_colour = member ? 0xFFFF0000 : 0xFF1F2328;
    nickname_->SetColours(name_colour, 0x00000000);
    nickname_->SetText(platform::GbkText::FromField(login.T4));
    user_number_->SetColours(member ? 0xFFFF0000 : 0xFF57606A, 0x00000000);
    user_number_->SetText(platform::GbkText::FromBytes(std::to_string(login.N1)));
    if (member) {
        member_->SetColours(0xFFFFD800, 0xFF4A1100);
        member_->SetText(platform::GbkText::FromUtf8("欢迎您尊贵的会员"));
    } else {
        member_->SetColours(kWhite, 0xFF707070);
        member_->SetText(platform::GbkText::FromUtf8("会员状态：非会员"));
    }
}

void MainFrame::FetchCounts(std::int32_t game_id) {
    if (!fetcher_) {
        return;
    }
    last_refresh_seconds_ = std::max<std::int64_t>(1, platform::TickCountMs() / 1000);
    for (const auto& area : catalogue_.areas()) {
        for (const auto& game : area.games) {
            if (game_id != 0 && game.id != game_id) {
                continue;
            }
            std::vector<std::int32_t> rooms;
            for (const auto& room : game.rooms) {
                rooms.push_back(room.id);
            }
            fetcher_->Fetch(game.id, rooms);
            if (game_id != 0) {
                return;
            }
        }
    }
}

void MainFrame::TakeCounts() {
    if (!fetcher_ || !tree_) {
        return;
    }
    for (const GameCounts& answer : fetcher_->TakeAnswers()) {
        std::string counts;
        for (std::size_t i = 0; i < answer.counts.size(); ++i) {
            catalogue_.SetRoomCount(answer.room_ids[i], answer.counts[i]);
            counts += std::to_string(answer.counts[i]) + ",";
        }
        // Operators and tests follow the counts on the program's output.
        std::printf("lobby: online counts of game %d: %s\n", answer.game_id, counts.c_str());
        std::fflush(stdout);
    }
    tree_->RefreshCaptions(context_.tree_options, nullptr);
}

bool MainFrame::OnTick(float seconds) {
    if (last_refresh_seconds_ != 0 &&
        (platform::TickCountMs() / 1000 - last_refresh_seconds_) / 60 >= kRefreshSeconds / 60) {
        FetchCounts(0);
    }
    ShowTasks();
    return engine::Element::OnTick(seconds);
}

void MainFrame::OnTreeEvent(std::int32_t kind, std::uint32_t item) {
    if (!tree_) {
        return;
    }
    auto node = tree_->NodeOf(item);
    if (!node) {
        return;
    }
    if (kind == panel::kGameListClick && node->kind == CatalogueNode::Game) {
        CatalogueGame& game = catalogue_.areas()[node->area].games[node->game];
        web_commands_->OpenHelpPage(game);
    } else if (kind == panel::kGameListRightClick && node->kind != CatalogueNode::Area) {
        ShowTreeMenu(item, *node);
    } else if (kind == panel::kGameListDoubleClick) {
        EnterRoomOf(item);
    }
}

void MainFrame::ShowTreeMenu(std::uint32_t item, const CatalogueNode& node) {
    menu_item_ = item;
    platform::PopupMenu menu;
    if (node.kind == CatalogueNode::Game) {
        menu.items = {platform::MenuItem{Gbk("下载/更新游戏"), kMenuDownloadGame, true, false, {}}};
    } else {
        menu.items = {platform::MenuItem{Gbk("进入房间"), kMenuEnterRoom, true, false, {}},
                      platform::MenuItem{Gbk("下载/更新游戏"), kMenuDownloadGame, true, false, {}}};
    }
    const int command = platform::TrackPopupMenu(menu, MainWindow(), platform::CursorPosition());
    if (command == static_cast<int>(kMenuEnterRoom)) {
        EnterRoomOf(menu_item_);
    } else if (command == static_cast<int>(kMenuDownloadGame)) {
        if (auto picked = tree_->NodeOf(menu_item_)) {
            installer_->DownloadGame(catalogue_.areas()[picked->area].games[picked->game]);
        }
    }
    menu_item_ = 0;
}

void MainFrame::EnterRoomOf(std::uint32_t item) {
    auto node = tree_ ? tree_->NodeOf(item) : std::nullopt;
    if (!node || node->kind != CatalogueNode::Room) {
        return;
    }
    const CatalogueGame& game = catalogue_.areas()[node->area].games[node->game];
    if (!rooms_->EnterRoom(game, game.rooms[node->room])) {
        panels_->ShowMessage(Gbk("进入 ") + game.caption + Gbk(" 游戏的房间失败!"));
    }
}

std::intptr_t MainFrame::OnRoomEvent(platform::WindowHandle window,
                                     const panel::PanelEvent& event) {
    return rooms_->OnRoomEvent(window, event);
}

void MainFrame::EnableMainWindow(bool enable) {
    platform::EnableWindow(MainWindow(), enable);
}

void MainFrame::BringMainWindowForward() {
    platform::SetForegroundWindow(MainWindow());
}

// ------------------------------------------------------------------ window and end

std::intptr_t MainFrame::WindowMessage(std::uint32_t message, std::uintptr_t wparam,
                                       std::intptr_t lparam) {
    switch (message) {
    case panel::kPanelEventMessage:
        if (!panels_ || lparam == 0) {
            return panel::kPanelEventUnknownWindow;
        }
        return panels_->OnPanelEvent(reinterpret_cast<platform::WindowHandle>(wparam),
                                     *reinterpret_cast<const panel::PanelEvent*>(lparam));
    case kMessageOnlineCounts:
        TakeCounts();
        return 0;
    case platform::kMessageNotify: {
        const auto* header = reinterpret_cast<const platform::NotifyHeader*>(lparam);
        if (header && panels_ && panels_->game_list() &&
            header->from == panels_->game_list()->Window()) {
            return platform::SendMessage(header->from, message, wparam, lparam);
        }
        break;
    }
    case platform::kMessageHotKey:
        if (wparam == kHotKeyId) {
            window_toggle_.Toggle(platform::DesktopIdOf(MainWindow()));
            return 0;
        }
        break;
    case kMessageRunTasks:
        RunTasks();
        return 0;
    default:
        break;
    }
    return engine::Element::WindowMessage(message, wparam, lparam);
}

bool MainFrame::CanClose() {
    if (context_.restart && *context_.restart) {
        Shutdown();
        return true;
    }
    if (rooms_->CloseSelectedRoom()) {
        return false;
    }
    if (!rooms_->RoomsMayClose()) {
        panels_->ShowMessage(texts::CloseGameFirst());
        return false;
    }
    Shutdown();
    return true;
}

std::intptr_t MainFrame::OnWindowDestroy() {
    Shutdown();
    return engine::Element::OnWindowDestroy();
}

void MainFrame::Shutdown() {
    if (shut_down_) {
        return;
    }
    shut_down_ = true;
    if (!friends_.Save(context_.program_folder + "LocalFriends.xml")) {
        std::fprintf(stderr, "lobby: LocalFriends.xml could not be saved\n");
    }
    if (fetcher_) {
        fetcher_->Stop();
    }
    rooms_->CloseAllRooms();
    if (games_) {
        games_->Stop();
        games_->launcher().UnloadAll();
    }
    if (!(context_.restart && *context_.restart)) {
        close_page::ClosePageSettings close;
        close.width = settings_.close_page_width;
        close.height = settings_.close_page_height;
        close.address = std::string(FieldText(settings_.close_page));
        close_page::StartClosePage(
            context_.program_folder, close, false,
            [](const std::string& line) { std::fprintf(stderr, "lobby: %s\n", line.c_str()); });
    }
    tree_.reset();
    catalogue_.Clear();
    banner_view_.reset();
    page_view_.reset();
    if (panels_) {
        panels_->UnloadFixedPanels(context_.ended_modules);
    }
    if (window_icon_) {
        platform::DestroyIcon(window_icon_);
        window_icon_ = nullptr;
    }
}

// ------------------------------------------------------------------ rooms and games

FrameServices MainFrame::Services() {
    FrameServices services;
    services.show_message = [this](const std::string& text) { ShowMessage(text); };
    services.show_page_message = [this](const std::string& html) {
        if (panels_) {
            panels_->ShowPageMessage(html);
        }
    };
    services.lobby_command = [this](LobbyCommand command, int value, const std::string& text) {
        RunCommand(command, value, text);
    };
    services.post = [this](std::function<void()> task) { Defer(std::move(task)); };
    services.task_started = [this](const std::string& keyword, const std::string& caption,
                                   std::uint64_t total) { OnTaskStarted(keyword, caption, total); };
    services.task_ended = [this](const std::string& keyword, update::TaskOutcome outcome) {
        OnTaskEnded(keyword, outcome);
    };
    services.home_page = [this] { return std::string(FieldText(settings_.home_page)); };
    services.download_page = [this] { return std::string(FieldText(settings_.download_page)); };
    const std::string folder = context_.program_folder;
    services.help_domain = [folder] {
        auto ini = platform::ProfileFile::Load(folder + "Lobby.ini");
        return ini.GetString("CONFIG", "HELPDOMAIN");
    };
    services.no_update =
        platform::ProfileFile::Load(folder + "inside.ini").GetInt("INSIDE", "NOUPDATE", 0) == 1;
    return services;
}

const panel::LoginResultRecord* MainFrame::LoginRecord() {
    return panels_ && panels_->has_login_result() ? &panels_->login_result() : nullptr;
}

std::string MainFrame::RoomPage(int part) {
    return std::string(
        FieldText(part == 0 ? settings_.room_bottom_page : settings_.room_right_page));
}

void MainFrame::ShowMessage(const std::string& text) {
    if (panels_) {
        panels_->ShowMessage(text);
    }
}

void MainFrame::ChangeOnlineCount(std::int32_t room_id, std::int32_t delta) {
    if (room_id != 0 && catalogue_.AddToRoomCount(room_id, delta) && tree_) {
        tree_->RefreshCaptions(context_.tree_options, nullptr);
    }
}

void MainFrame::SetOnlineCount(std::int32_t room_id, std::int32_t count) {
    if (catalogue_.SetRoomCount(room_id, count) && tree_) {
        tree_->RefreshCaptions(context_.tree_options, nullptr);
    }
}

void MainFrame::OpenHelpPage(const std::string& keyword) {
    if (lobby_web_commands_) {
        lobby_web_commands_->OpenHelpPage(keyword);
    }
}

void MainFrame::ForgetGameCheck(std::int32_t game_id) {
    if (const CatalogueGame* game = catalogue_.FindGame(game_id); game && games_) {
        games_->ForgetCheck(game->keyword);
    }
}

void MainFrame::TabsChanged() {
    if (!label_bar_ || !games_) {
        return;
    }
    for (engine::Button* button : room_tab_buttons_) {
        (void)label_bar_->RemoveChild(button, true);
    }
    room_tab_buttons_.clear();
    const auto& tabs = games_->launcher().tabs();
    int x = 17 + lobby_tab_->Width();
    lobby_tab_->SetSelected(!tabs.empty() && tabs.front().selected);
    for (std::size_t i = 1; i < tabs.size(); ++i) {
        auto tab = std::make_unique<RoomTabButton>();
        if (!tab->CreateSkinned(tabs[i].caption, "Default.LabelBtnTemplet", this)) {
            continue;
        }
        RoomTabButton* added = Made(*label_bar_, std::move(tab), x, 3);
        if (added == nullptr) {
            continue;
        }
        if (!added->Build(platform::GbkText::FromBytes(tabs[i].caption), true, this)) {
            (void)label_bar_->RemoveChild(added, true);
            continue;
        }
        added->set_key(tabs[i].key);
        added->SetSelected(tabs[i].selected);
        room_tab_buttons_.push_back(added);
        x += added->Width();
    }
}

void MainFrame::OnRoomTabClose(engine::Element* sender) {
    const auto tab =
        std::find(room_tab_buttons_.begin(), room_tab_buttons_.end(), sender->GetParent());
    if (!games_ || tab == room_tab_buttons_.end() || sender != (*tab)->close_button()) {
        return;
    }
    platform::WindowHandle window = nullptr;
    for (const rooms::RoomTab& room : games_->launcher().tabs()) {
        if (room.room != nullptr && room.key == (*tab)->key()) {
            window = room.window;
        }
    }
    // Closing rebuilds the tab bar, this button included, and asks the room first: both
    // wait until the click has been handled.
    Defer([this, window] {
        if (window != nullptr && games_ && games_->launcher().CloseRoom(window) != 0) {
            std::printf("lobby: room tab closed\n");
            std::fflush(stdout);
        }
    });
}

// ------------------------------------------------------------------ download tasks

void MainFrame::OnTaskStarted(const std::string& keyword, const std::string& caption,
                              std::uint64_t total) {
    task_board_.Start(keyword, caption, total);
    ShowTasks();
}

void MainFrame::OnTaskEnded(const std::string& keyword, update::TaskOutcome outcome) {
    task_board_.End(keyword, outcome, static_cast<std::uint32_t>(platform::TickCountMs()));
    ShowTasks();
}

void MainFrame::OnTaskClose(const std::string& keyword) {
    if (task_board_.Running(keyword)) {
        // The worker stops between two pieces; its report takes the task away.
        if (games_) {
            games_->manager().tasks().Stop(keyword);
        }
        return;
    }
    task_board_.Dismiss(keyword);
    ShowTasks();
}

void MainFrame::ShowTasks() {
    if (task_board_.empty() && !task_area_.shown()) {
        return;
    }
    const auto now = static_cast<std::uint32_t>(platform::TickCountMs());
    if (games_) {
        for (const auto& entry : task_board_.entries()) {
            std::uint64_t fetched = 0;
            std::uint64_t total = 0;
            if (!entry.ended && games_->manager().tasks().Progress(entry.keyword, fetched, total)) {
                task_board_.Update(entry.keyword, fetched, total);
            }
        }
    }
    task_board_.Expire(now);
    const std::size_t before = task_area_.tasks().size();
    const bool area_changed = task_area_.Sync(task_board_, now);
    if (area_changed || before != task_area_.tasks().size()) {
        std::printf("lobby: download tasks shown: %zu\n", task_area_.tasks().size());
        std::fflush(stdout);
    }
    if (area_changed) {
        LayOutPanelBar(Height() - kTitleHeight);
    }
}

void MainFrame::Defer(std::function<void()> task) {
    {
        std::lock_guard lock(tasks_mutex_);
        tasks_.push_back(std::move(task));
    }
    platform::PostMessage(MainWindow(), kMessageRunTasks);
}

void MainFrame::RunTasks() {
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(tasks_mutex_);
            if (tasks_.empty()) {
                return;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

} // namespace lobby
