/*
 * Builds the user information bar and later fills it from a login result. Build adds a sliced
 * panel to the parent, then puts a face image and three text labels inside it. Show recolours and
 * rewrites those labels. Build must succeed before Show is called, because AddText adds to bar_
 * and Show dereferences the label pointers that Build sets. Each pointer held here is the
 * non-owning result of AddChild, after the unique_ptr has been moved into the element tree.
 */
#include "lobby/frame/parts/user_bar.h"

#include "lobby/frame/element_name.h"
#include "lobby/frame/frame_colours.h"

#include <string>

namespace lobby {
namespace {

// Used for a member's nickname and user number, in place of kDarkText and kGreyText.
constexpr std::uint32_t kMemberRed = 0xFFFF0000;

} // namespace

// Stops at the first creation that fails and returns false; elements added before that point stay
// in the parent.
bool UserBar::Build(engine::Element& parent, int width, engine::Element* listener) {
    auto user = std::make_unique<engine::SlicedPanel>();
    if (!user->CreateFromAnimation(ElementName("用户信息栏"), "Default.UserBarBack", 0, 9, width,
                                   kHeight, listener)) {
        return false;
    }
    // bar_ must be set here, before the AddText calls below, since AddText adds every label to it.
    bar_ = parent.AddChild(std::move(user), 5, 5);
    auto face = std::make_unique<engine::Element>();
    if (!face->CreateFromTexture(ElementName("头像"), "Default.DefaultFace", 0, 0, 0, 0,
                                 listener)) {
        return false;
    }
    face_ = bar_->AddChild(std::move(face), 14, 26);
    // The three labels share x = 72 and sit 20 pixels apart (y 24, 44, 64), each 18 high from
    // AddText.
    nickname_ = AddText("用户昵称", 72, 24, listener);
    user_number_ = AddText("用户号码", 72, 44, listener);
    member_ = AddText("VIP标题", 72, 64, listener);
    if (!nickname_ || !user_number_ || !member_) {
        return false;
    }
    nickname_->SetColours(kDarkText, kNoOutline);
    nickname_->SetText(platform::GbkText::FromUtf8("尚未登录"));
    user_number_->SetColours(kGreyText, kNoOutline);
    member_->SetColours(kGreyText, kNoOutline);
    return true;
}

// Creates a 150 by 18 label, adds it to bar_ at (x, y) and stops it from taking input; returns
// null when Create fails, which Build treats as failure.
OutlinedText* UserBar::AddText(const char* name, int x, int y, engine::Element* listener) {
    auto label = std::make_unique<OutlinedText>();
    if (!label->Create(ElementName(name), 150, 18, listener)) {
        return nullptr;
    }
    OutlinedText* added = bar_->AddChild(std::move(label), x, y);
    added->SetTakesInput(false);
    return added;
}

// Every colour is set again on each call, so showing a non-member after a member brings back the
// plain colours. The user number is written as ASCII digits, so 12345 becomes "12345".
void UserBar::Show(const panel::LoginResultRecord& login) {
    const bool member = login.IsMember();
    nickname_->SetColours(member ? kMemberRed : kDarkText, kNoOutline);
    nickname_->SetText(login.Nickname());
    user_number_->SetColours(member ? kMemberRed : kGreyText, kNoOutline);
    user_number_->SetText(platform::GbkText::FromBytes(std::to_string(login.UserNumber())));
    if (member) {
        member_->SetColours(0xFFFFD800, 0xFF4A1100);
        member_->SetText(platform::GbkText::FromUtf8("欢迎您尊贵的会员"));
    } else {
        member_->SetColours(kWhite, 0xFF707070);
        member_->SetText(platform::GbkText::FromUtf8("会员状态：非会员"));
    }
}

} // namespace lobby
