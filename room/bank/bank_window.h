#pragma once

// The bank window: four pages behind tabs, the wallet line, the mask that blocks the pages
// while a request or a message is pending, the two-line message box and the virtual
// keyboard for the password boxes. Built from the skin items "Bank.*", "Common.ButtonClose"
// and "Common.ButtonOK"; an item the skin lacks leaves its element without a picture.

#include "room/bank/bank_session.h"
#include "room/controls/number_edit.h"
#include "room/controls/push_button.h"
#include "room/keyboard/virtual_keyboard.h"

#include "engine/ui/ui_button.h"
#include "engine/ui/ui_edit_box.h"
#include "engine/ui/ui_label.h"

#include <array>

namespace room::bank {

class BankWindow : public engine::Element {
  public:
    static constexpr int kWidth = 480; // room for the virtual keyboard beside a box
    static constexpr int kHeight = 236;

    explicit BankWindow(BankSession& session) : session_(session) {}

    // Builds the window's elements; call once after Create.
    void Build();
    void ShowPage(BankPage page);
    BankPage page() const { return page_; }
    // Applies what the session answered (a submit or a server answer).
    void Apply(const BankView& view);
    void Message(std::string_view utf8);
    void RefreshBalances();
    void ClearPasswords();

    // Elements for the room, tools and tests.
    engine::Element* Page(BankPage page) const { return pages_[static_cast<int>(page)]; }
    controls::PushButton* Tab(BankPage page) const { return tabs_[static_cast<int>(page)]; }
    engine::Element* Submit(BankPage page) const { return submits_[static_cast<int>(page)]; }
    engine::EditBox* DepositAmount() const { return deposit_amount_; }
    engine::EditBox* FetchAmount() const { return fetch_amount_; }
    engine::EditBox* FetchPassword() const { return fetch_password_; }
    engine::EditBox* TransferAccount() const { return transfer_account_; }
    engine::EditBox* TransferAccountAgain() const { return transfer_account_again_; }
    engine::EditBox* TransferAmount() const { return transfer_amount_; }
    engine::EditBox* TransferPassword() const { return transfer_password_; }
    engine::EditBox* OldPassword() const { return passwords_[0]; }
    engine::EditBox* NewPassword() const { return passwords_[1]; }
    engine::EditBox* NewPasswordAgain() const { return passwords_[2]; }
    engine::Label* WalletText() const { return wallet_; }
    engine::Label* DepositWallet() const { return deposit_wallet_; }
    engine::Label* FetchBalance() const { return fetch_balance_; }
    engine::Element* Mask() const { return mask_; }
    engine::Element* MessageBox() const { return message_box_; }
    engine::Label* MessageLine(int n) const { return n == 0 ? message1_ : message2_; }
    engine::Element* ContinueButton() const { return continue_; }
    engine::Element* SafeQuitButton() const { return safe_quit_; }
    keyboard::VirtualKeyboard* Keyboard() const { return keyboard_; }

    std::intptr_t OnNotify(engine::Element* sender, int code, std::uintptr_t wparam,
                           std::intptr_t lparam) override;

  private:
    engine::Element* AddButton(engine::Element& parent, const char* name, const char* skin, int x,
                               int y);
    engine::Label* AddLabel(engine::Element& parent, const char* utf8, int x, int y, int w, int h,
                            std::uint32_t colour);
    engine::EditBox* AddBox(engine::Element& parent, int x, int y, bool password,
                            bool shortBox = false);
    engine::Element* AddPage(const char* name);
    void BuildDeposit();
    void BuildFetch();
    void BuildTransfer();
    void BuildPassword();
    void BuildMessageBox();
    void SubmitPage(BankPage page);
    bool IsPasswordBox(const engine::Element* element) const;

    BankSession& session_;
    BankPage page_ = BankPage::kFetch;
    std::array<engine::Element*, 4> pages_{};
    std::array<controls::PushButton*, 4> tabs_{};
    std::array<engine::Element*, 4> submits_{};
    engine::Element* close_ = nullptr;
    engine::Label* wallet_ = nullptr;
    engine::Label* deposit_wallet_ = nullptr;
    engine::Label* fetch_balance_ = nullptr;
    engine::EditBox* deposit_amount_ = nullptr;
    engine::EditBox* fetch_amount_ = nullptr;
    engine::EditBox* fetch_password_ = nullptr;
    engine::EditBox* transfer_account_ = nullptr;
    engine::EditBox* transfer_account_again_ = nullptr;
    engine::EditBox* transfer_amount_ = nullptr;
    engine::EditBox* transfer_password_ = nullptr;
    std::array<engine::EditBox*, 3> passwords_{};
    engine::Element* mask_ = nullptr;
    engine::Element* message_box_ = nullptr;
    engine::Label* message1_ = nullptr;
    engine::Label* message2_ = nullptr;
    engine::Element* continue_ = nullptr;
    engine::Element* safe_quit_ = nullptr;
    keyboard::VirtualKeyboard* keyboard_ = nullptr;
};

} // namespace room::bank
