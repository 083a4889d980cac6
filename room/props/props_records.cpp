#include "room/props/props_records.h"

#include <algorithm>

namespace room::props {

std::int32_t PropsRecord::Count(std::int32_t prop) const {
    for (const IdPair& p : props) {
        if (p.first == prop) {
            return p.second;
        }
    }
    return 0;
}

void PropsRecords::SetOwn(PlayerKey own) {
    if (own == own_) {
        return;
    }
    auto held = records_.find(own_);
    if (held != records_.end()) {
        PropsRecord record = std::move(held->second);
        records_.erase(held);
        records_[own] = std::move(record);
    }
    own_ = own;
}

void PropsRecords::ApplyWealth(const WealthRecord& record) {
    PropsRecord& r = records_[own_];
    r.gold = record.value1;
    r.charm = record.value2;
    r.list1 = record.list1;
    r.props.assign(record.props.begin(),
                   record.props.begin() + static_cast<std::ptrdiff_t>(std::min(
                                              record.props.size(), PropsRecord::kMostProps)));
    r.list3 = record.list3;
}

void PropsRecords::ApplyPlayerProps(const PlayerProps& props) {
    PropsRecord& r = records_[MakePlayerKey(props.area, props.id)];
    r.gold = props.value1;
    r.charm = props.value2;
    r.list1 = props.ids;
}

void PropsRecords::ApplyPlayerPropCounts(const PlayerPropCounts& pc) {
    // The message lists the player's props as they are now: a prop used up is left out.
    records_[MakePlayerKey(pc.area, pc.id)].props = pc.counts;
}

void PropsRecords::UseProp(PlayerKey player, std::int32_t prop, std::int32_t used,
                           std::int32_t charmCost) {
    auto found = records_.find(player);
    if (found == records_.end()) {
        return;
    }
    PropsRecord& r = found->second;
    r.charm -= charmCost;
    auto it = std::find_if(r.props.begin(), r.props.end(),
                           [&](const IdPair& p) { return p.first == prop; });
    // A prop used up stays listed at 0, as the server lists it next, so its case keeps its
    // place in the bar and a click on it can buy another.
    if (it != r.props.end()) {
        it->second = std::max(it->second - used, 0);
    }
}

const PropsRecord* PropsRecords::Find(PlayerKey player) const {
    auto it = records_.find(player);
    return it == records_.end() ? nullptr : &it->second;
}

bool PropsRecords::OwnsProp(PlayerKey player, std::int32_t prop) const {
    return Count(player, prop) > 0;
}

std::int32_t PropsRecords::Charm(PlayerKey player) const {
    const PropsRecord* r = Find(player);
    return r ? r->charm : 0;
}

std::int32_t PropsRecords::Count(PlayerKey player, std::int32_t prop) const {
    const PropsRecord* r = Find(player);
    return r ? r->Count(prop) : 0;
}

} // namespace room::props
