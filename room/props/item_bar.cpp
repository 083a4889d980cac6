/*
 * Turns the own player's props record into what the item bar shows and keeps the current page.
 * Show formats gold and charm, both 0 without a record, and fills up to five cases from the
 * current page's slice of props. Next and Previous move the page only while it stays inside the
 * props.
 */
#include "room/props/item_bar.h"

#include "room/core/text_format.h"

namespace room::props {

std::string PropIconName(std::int32_t prop) {
    return Format("Items.Icons_%d", prop);
}

std::string PropIconFile(std::int32_t prop) {
    return Format("Res\\Items\\%d.png", prop);
}

ItemBarView ItemBar::Show(const PropsRecord* own) const {
    ItemBarView view;
    const std::int32_t gold = own ? own->gold : 0;
    const std::int32_t charm = own ? own->charm : 0;
    view.info = Format("元宝：%d\n", gold) + Format("魅力：%d  ", charm);
    if (!own) {
        return view;
    }
    // Example: page 1 starts at index 5; with 7 props, cases 0 and 1 are filled and cases 2 to 4
    // keep prop 0.
    const std::size_t first = page_ * kItemCases;
    for (std::size_t i = 0; i < kItemCases && first + i < own->props.size(); ++i) {
        const IdPair& p = own->props[first + i];
        view.cases[i] = {p.first, Format("%d", p.second), PropIconName(p.first),
                         PropIconFile(p.first)};
    }
    return view;
}

bool ItemBar::Next(const PropsRecord* own) {
    // With 10 props on page 1, (1+1)*5 = 10 >= 10, so Next refuses; with 11 props it moves to page
    // 2.
    if (!own || (page_ + 1) * kItemCases >= own->props.size()) {
        return false;
    }
    ++page_;
    return true;
}

bool ItemBar::Previous() {
    if (page_ == 0) {
        return false;
    }
    --page_;
    return true;
}

} // namespace room::props
