/*
 * Builds the bank window's elements and turns BankSession answers into changes on screen. Build
 * creates the background, tabs, close button, wallet line and four pages, then the mask, message
 * box and virtual keyboard. It ends with ShowPage and RefreshBalances, which need all of these to
 * exist. OnNotify routes clicks: a submit button sends the page's box texts to the session through
 * SubmitPage, and Apply shows the returned BankView. Each child is handed to its parent as a
 * unique_ptr, and the fields keep the raw pointers that AddChild returns.
 */
#include "room/bank/bank_window.h"

#include "platform/text/code_page.h"
#include "room/core/text_format.h"

#include <cinttypes>

namespace room::bank {

namespace {

constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kTipRed = 0xFFFF0000;
// The maximum text length set on every edit box.
constexpr int kBoxLongest = 20;
// These three tables are indexed by BankPage value: deposit, fetch, transfer, password. The fetch
// tab sits leftmost, at x 13.
constexpr const char* kPageNames[] = {"DepositPage", "FetchPage", "TransferPage", "PasswordPage"};
constexpr const char* kTabSkins[] = {"Bank.TabDeposit", "Bank.TabFetch", "Bank.TabTransfer",
                                     "Bank.TabBtnChangePWD"};
constexpr int kTabX[] = {87, 13, 161, 235};

// An element with its skin's animation (first `frames` frames), or a plain one of the given
// size when the skin lacks the item.
template <class T>
std::unique_ptr<T> Skinned(const char* name, const char* skin, int frames, int w, int h,
                           engine::Element* listener) {
    // If the skin animation cannot be created, a fresh element replaces the one that failed and
    // gets a plain size instead.
    auto element = std::make_unique<T>();
    if (!element->CreateFromAnimation(name, skin, 0, frames, 0, 0, listener)) {
        element = std::make_unique<T>();
        element->Create(name, w, h, listener);
    }
    return element;
}

} // namespace

engine::Element* BankWindow::AddButton(engine::Element& parent, const char* name, const char* skin,
                                       int x, int y) {
    // Every button takes four animation frames and falls back to 72 by 24. The window is the
    // listener, so clicks reach OnNotify.
    return parent.AddChild(Skinned<engine::Button>(name, skin, 4, 72, 24, this), x, y);
}

engine::Label* BankWindow::AddLabel(engine::Element& parent, const char* utf8, int x, int y, int w,
                                    int h, std::uint32_t colour) {
    // The text is converted from UTF-8 to GBK before it is set, matching the GBK bytes that
    // Message puts into labels. Auto-size is off, so the label keeps the size given here.
    auto label = std::make_unique<engine::Label>();
    label->Create("Text", w, h, this);
    label->SetAutoSize(false);
    label->SetSize(w, h);
    label->SetTextColor(colour);
    label->SetText(platform::Utf8ToGbk(utf8));
    label->SetTakesInput(false);
    return parent.AddChild(std::move(label), x, y);
}

engine::EditBox* BankWindow::AddBox(engine::Element& parent, int x, int y, bool password,
                                    bool shortBox) {
    // A password box is a plain EditBox that shows '*'. A short box is 104 wide, and any other box
    // is 256.
    std::unique_ptr<engine::EditBox> box;
    if (password) {
        box = std::make_unique<engine::EditBox>();
        box->SetPasswordChar('*');
    } else {
        // Amounts and accounts: digits only, so what is sent is what the player sees.
        box = std::make_unique<controls::NumberEdit>();
    }
    box->Create(password ? "PasswordBox" : "NumberBox", shortBox ? 104 : 256, 18, this);
    box->SetMaxLength(kBoxLongest);
    box->SetTextColor(kBlack);
    box->SetCaretColor(kBlack);
    auto back = std::make_unique<engine::Element>();
    // The background is placed 2 pixels up and left of the box, and only when the skin has the
    // item. It is added before the box.
    if (back->CreateFromAnimation("BoxBack", shortBox ? "Bank.EditBackShort" : "Bank.EditBack", 0,
                                  1, 0, 0, nullptr)) {
        back->SetTakesInput(false);
        parent.AddChild(std::move(back), x - 2, y - 2);
    }
    return parent.AddChild(std::move(box), x, y);
}

// All four pages have the same size and position. ShowPage shows only one of them at a time.
engine::Element* BankWindow::AddPage(const char* name) {
    auto page = std::make_unique<engine::Element>();
    page->Create(name, 386, 146, this);
    return AddChild(std::move(page), 5, 52);
}

// Background frames are picked per page by BackgroundFrame in ShowPage. All four tabs share group
// 1.
void BankWindow::Build() {
    SetAnimation("Bank.BankBG", 0, 6, false);
    for (int i = 0; i < 4; ++i) {
        auto tab = Skinned<controls::PushButton>("TabButton", kTabSkins[i], 2, 72, 22, this);
        tab->SetGroup(1);
        tabs_[static_cast<std::size_t>(i)] = AddChild(std::move(tab), kTabX[i], 30);
    }
    close_ = AddButton(*this, "Close", "Common.ButtonClose", kWidth - 36, 3);
    wallet_ = AddLabel(*this, "您钱包中有0两银子", 15, 205, 200, 15, kBlack);
    AddButton(*this, "Transfer", "Bank.Obtain", 290, 205);
    BuildDeposit();
    BuildFetch();
    BuildTransfer();
    BuildPassword();

    auto mask = std::make_unique<engine::Element>();
    // The mask is frame 3 of the background animation. Without that frame it becomes a plain
    // element the size of the whole window. It stays hidden until Message or Apply shows it.
    if (!mask->CreateFromAnimation("Mask", "Bank.BankBG", 3, 1, 0, 0, this)) {
        mask = std::make_unique<engine::Element>();
        mask->Create("Mask", kWidth, kHeight, this);
    }
    mask_ = AddChild(std::move(mask), 0, 0);
    mask_->Show(false);
    BuildMessageBox();

    // The keyboard has no listener and starts hidden. It is attached to a password box on a mouse
    // press, in OnNotify.
    auto keys = std::make_unique<keyboard::VirtualKeyboard>();
    keys->Create("虚拟键盘", keyboard::VirtualKeyboard::kWidth, keyboard::VirtualKeyboard::kHeight,
                 nullptr);
    keys->SetTexture("VirtualKeyboard", 0, 0, keyboard::VirtualKeyboard::kWidth,
                     keyboard::VirtualKeyboard::kHeight, 0, 0, 255, false);
    keys->Build();
    keys->Show(false);
    keyboard_ = AddChild(std::move(keys), 0, 0);
    // ShowPage dereferences every page and tab, and RefreshBalances dereferences the labels and
    // amount boxes, so both calls must come after all the Build steps above.
    ShowPage(BankPage::kFetch);
    RefreshBalances();
}

void BankWindow::BuildDeposit() {
    engine::Element& page = *AddPage(kPageNames[0]);
    // The index must equal the BankPage value, because ShowPage, Page and SubmitPage index by that
    // value.
    pages_[0] = &page;
    AddLabel(page, "钱包内银子", 10, 36, 71, 15, kBlack);
    deposit_wallet_ = AddLabel(page, "0", 87, 38, 252, 15, kBlack);
    AddLabel(page, "存入银子", 10, 73, 71, 15, kBlack);
    deposit_amount_ = AddBox(page, 85, 73, false);
    // The submit buttons on three pages share a name, so OnNotify tells them apart by pointer,
    // through submits_.
    submits_[0] = AddButton(page, "BtnFetch", "Bank.Deposit", 149, 120);
}

void BankWindow::BuildFetch() {
    engine::Element& page = *AddPage(kPageNames[1]);
    pages_[1] = &page;
    AddLabel(page, "银行内银子", 10, 20, 71, 15, kBlack);
    fetch_balance_ = AddLabel(page, "0", 87, 20, 252, 15, kBlack);
    AddLabel(page, "取出银子", 10, 52, 71, 15, kBlack);
    fetch_amount_ = AddBox(page, 85, 48, false);
    AddLabel(page, "密码", 10, 82, 71, 15, kBlack);
    fetch_password_ = AddBox(page, 85, 78, true, true);
    AddLabel(page, "首次使用先更改密码", 195, 80, 178, 15, kTipRed);
    submits_[1] = AddButton(page, "BtnFetch", "Bank.Fetch", 149, 120);
}

void BankWindow::BuildTransfer() {
    engine::Element& page = *AddPage(kPageNames[2]);
    pages_[2] = &page;
    AddLabel(page, "数字帐号", 7, 14, 71, 15, kBlack);
    transfer_account_ = AddBox(page, 85, 12, false);
    AddLabel(page, "确认数字帐号", 7, 40, 78, 15, kBlack);
    transfer_account_again_ = AddBox(page, 85, 40, false);
    AddLabel(page, "转帐金额", 7, 69, 71, 15, kBlack);
    transfer_amount_ = AddBox(page, 85, 69, false);
    AddLabel(page, "密码", 7, 95, 71, 15, kBlack);
    transfer_password_ = AddBox(page, 85, 95, true, true);
    AddLabel(page, "（初始密码默认为空）", 195, 97, 178, 15, kTipRed);
    submits_[2] = AddButton(page, "BtnTransfer", "Bank.Transfer", 149, 120);
}

void BankWindow::BuildPassword() {
    engine::Element& page = *AddPage(kPageNames[3]);
    pages_[3] = &page;
    const char* labels[] = {"旧密码", "新密码", "确认新密码"};
    const int labelY[] = {20, 52, 82};
    const int boxY[] = {18, 48, 78};
    for (int i = 0; i < 3; ++i) {
        AddLabel(page, labels[i], 10, labelY[i], 78, 15, kBlack);
        // Only the old-password box (i == 0) is short.
        passwords_[static_cast<std::size_t>(i)] = AddBox(page, 89, boxY[i], true, i == 0);
    }
    AddLabel(page, "首次设置，旧密码不填", 248, 20, 178, 15, kTipRed);
    submits_[3] = AddButton(page, "BtnFetch", "Common.ButtonOK", 149, 120);
}

void BankWindow::BuildMessageBox() {
    auto box = std::make_unique<engine::Element>();
    if (!box->CreateFromAnimation("MsgDlg", "Bank.MsgDlg", 0, 1, 0, 0, this)) {
        box = std::make_unique<engine::Element>();
        box->Create("MsgDlg", 234, 95, this);
    }
    // This centres the box on the class constants. Message centres it again using the actual
    // sizes.
    message_box_ = AddChild(std::move(box), (kWidth - 234) / 2, (kHeight - 95) / 2);
    message1_ = AddLabel(*message_box_, "", 28, 29, 190, 15, kBlack);
    message2_ = AddLabel(*message_box_, "", 28, 45, 190, 15, kBlack);
    continue_ = AddButton(*message_box_, "Quit", "Bank.ContinueOp", 24, 67);
    // Both message buttons are named "Quit". OnNotify tells them apart by pointer.
    safe_quit_ = AddButton(*message_box_, "Quit", "Bank.SafeQuit", 125, 67);
    message_box_->Show(false);
}

// Showing a page also sets its tab on, selects the page's background frame and hides the keyboard.
void BankWindow::ShowPage(BankPage page) {
    page_ = page;
    for (int i = 0; i < 4; ++i) {
        pages_[static_cast<std::size_t>(i)]->Show(i == static_cast<int>(page));
    }
    tabs_[static_cast<std::size_t>(page)]->SetOn(true);
    ShowFrame(BackgroundFrame(page), true);
    if (keyboard_) {
        keyboard_->Show(false);
    }
    Invalidate(nullptr, true);
}

// Besides writing the new balances, this empties both amount boxes. The password boxes are left
// alone and cleared by ClearPasswords.
void BankWindow::RefreshBalances() {
    const Balances& b = session_.balances();
    wallet_->SetText(platform::Utf8ToGbk(WalletLine(b.wallet)));
    // to_string gives ASCII digits, which are the same bytes in GBK, so no conversion is needed
    // here.
    deposit_wallet_->SetText(std::to_string(b.wallet));
    deposit_amount_->Clear();
    fetch_balance_->SetText(std::to_string(b.bank));
    fetch_amount_->Clear();
}

void BankWindow::ClearPasswords() {
    fetch_password_->Clear();
    transfer_password_->Clear();
    for (engine::EditBox* box : passwords_) {
        box->Clear();
    }
}

// The UTF-8 text becomes GBK before it is split at 30 bytes, because the split counts GBK bytes.
// The mask is raised first and the box after it, so the box ends up above the mask. The session's
// mask flag is not changed here.
void BankWindow::Message(std::string_view utf8) {
    const auto lines = SplitMessageLines(platform::GbkText::FromUtf8(utf8));
    message1_->SetText(lines.first.Bytes());
    message2_->SetText(lines.second.Bytes());
    message_box_->MoveTo((Width() - message_box_->Width()) / 2,
                         (Height() - message_box_->Height()) / 2);
    mask_->Show(true);
    mask_->BringToFront();
    message_box_->Show(true);
    message_box_->BringToFront();
}

// The steps run in this order: page, balances, passwords, message, so the message box is brought
// up last. Without a message, the mask follows the session. For example, after a submit that sent
// its request the view is empty and masked() is true, so the mask shows without a box.
void BankWindow::Apply(const BankView& view) {
    if (view.show_page) {
        ShowPage(*view.show_page);
    }
    if (view.refresh_balances) {
        RefreshBalances();
    }
    if (view.clear_passwords) {
        ClearPasswords();
    }
    if (view.message) {
        Message(*view.message);
    } else {
        mask_->Show(session_.masked());
        if (session_.masked()) {
            mask_->BringToFront();
            message_box_->BringToFront();
        }
    }
}

// Each form is filled from the page's boxes in the order of its fields. For a transfer that is
// account, account again, amount, password.
void BankWindow::SubmitPage(BankPage page) {
    keyboard_->Show(false);
    switch (page) {
    case BankPage::kDeposit:
        return Apply(session_.Deposit({deposit_amount_->GetText()}));
    case BankPage::kFetch:
        return Apply(session_.Fetch({fetch_amount_->GetText(), fetch_password_->GetText()}));
    case BankPage::kTransfer:
        return Apply(
            session_.Transfer({transfer_account_->GetText(), transfer_account_again_->GetText(),
                               transfer_amount_->GetText(), transfer_password_->GetText()}));
    case BankPage::kPassword:
        return Apply(session_.ChangePassword(
            {passwords_[0]->GetText(), passwords_[1]->GetText(), passwords_[2]->GetText()}));
    }
}

// Matches by pointer, so any element that is not one of the five password boxes gives false,
// including null.
bool BankWindow::IsPasswordBox(const engine::Element* element) const {
    return element == fetch_password_ || element == transfer_password_ ||
           element == passwords_[0] || element == passwords_[1] || element == passwords_[2];
}

// Button clicks and tab pushes return 1 even when no element matches. Any other notification
// passes to Element::OnNotify, except a mouse press on a password box.
std::intptr_t BankWindow::OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                                   std::intptr_t lparam) {
    if (code == engine::kNotifyButtonClicked) {
        if (sender == close_) {
            Show(false);
        } else if (sender == continue_ || sender == safe_quit_) {
            session_.DismissMessage();
            mask_->Show(false);
            message_box_->Show(false);
            if (sender == safe_quit_) {
                Show(false);
            }
        } else {
            // The loop index is cast to BankPage, which relies on submits_ being ordered by page
            // value.
            for (int i = 0; i < 4; ++i) {
                if (sender == submits_[static_cast<std::size_t>(i)]) {
                    SubmitPage(static_cast<BankPage>(i));
                }
            }
        }
        return 1;
    }
    if (code == controls::kNotifyPushButton) {
        for (int i = 0; i < 4; ++i) {
            if (sender == tabs_[static_cast<std::size_t>(i)]) {
                ShowPage(static_cast<BankPage>(i));
            }
        }
        return 1;
    }
    // A left-button press on a password box attaches the virtual keyboard to that box.
    if (code == engine::kNotifyLeftButton &&
        static_cast<engine::MouseAction>(wparam) == engine::MouseAction::Down &&
        IsPasswordBox(sender)) {
        keyboard_->Attach(static_cast<engine::EditBox*>(sender));
        return 1;
    }
    return Element::OnNotify(sender, code, wparam, lparam);
}

} // namespace room::bank
