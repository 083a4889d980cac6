/*
 * Reads the props file through the engine's resource lookup and parses it with the engine's XML
 * reader. ParsePropsCatalogue walks every "propslist" and every "propses" child of the root, then
 * each of their "props" children, and files each entry under its key in one of two separate maps.
 * ParseBankLimits reads the first "banklimit" element, taking its attributes in a fixed order.
 * BankLimitsOf accepts ReadPropsFile's answer as it comes, so a missing file gives zero limits.
 */
#include "room/props/props_file.h"

#include "engine/files/resource_files.h"
#include "engine/readers/xml_reader.h"

namespace room::props {

std::optional<std::string> ReadPropsFile() {
    return engine::ReadResourceFile(kPropsFileName);
}

namespace {

PropsEntry ReadEntry(const engine::XmlReader& xml, engine::XmlElement element, bool withAwardDou) {
    // A missing attribute comes back as the empty default, which DecimalValue later reads as 0.
    auto attr = [&](const char* name) {
        return std::string(xml.GetAttributeExact(element, name, ""));
    };
    PropsEntry e;
    e.id = attr("id");
    e.name = attr("name");
    e.propsid = attr("propsid");
    e.pricetype = attr("pricetype");
    e.price = attr("price");
    e.awardsr = attr("awardsr");
    // Only "propslist" entries carry awarddou; in "propses" entries it stays empty.
    if (withAwardDou) {
        e.awarddou = attr("awarddou");
    }
    return e;
}

} // namespace

std::optional<PropsCatalogue> ParsePropsCatalogue(const std::string& text) {
    engine::XmlReader xml;
    engine::XmlElement root =
        xml.ParseXml(text.data(), text.size(), engine::XmlReader::kEncodingUnknown);
    if (!root) {
        return std::nullopt;
    }
    PropsCatalogue catalogue;
    // Every "propslist" feeds the same map, and insert_or_assign makes a later entry with the same
    // propsid replace an earlier one.
    for (auto list = xml.FirstChildElement(root, "propslist"); list;
         list = xml.NextSiblingElement(list, "propslist")) {
        for (auto p = xml.FirstChildElement(list, "props"); p;
             p = xml.NextSiblingElement(p, "props")) {
            PropsEntry entry = ReadEntry(xml, p, true);
            // An entry without propsid is skipped. A propsid with no leading digits is still
            // filed, under 0.
            if (!entry.propsid.empty()) {
                catalogue.by_prop_number.insert_or_assign(DecimalValue(entry.propsid),
                                                          std::move(entry));
            }
        }
    }
    for (auto list = xml.FirstChildElement(root, "propses"); list;
         list = xml.NextSiblingElement(list, "propses")) {
        for (auto p = xml.FirstChildElement(list, "props"); p;
             p = xml.NextSiblingElement(p, "props")) {
            PropsEntry entry = ReadEntry(xml, p, false);
            if (!entry.id.empty()) {
                catalogue.by_id.insert_or_assign(DecimalValue(entry.id), std::move(entry));
            }
        }
    }
    return catalogue;
}

BankLimits ParseBankLimits(const std::string& text) {
    BankLimits limits;
    engine::XmlReader xml;
    engine::XmlElement root =
        xml.ParseXml(text.data(), text.size(), engine::XmlReader::kEncodingUnknown);
    // Text that does not parse and a root with no "banklimit" child both give all-zero limits.
    engine::XmlElement element = root ? xml.FirstChildElement(root, "banklimit") : nullptr;
    if (!element) {
        return limits;
    }
    // fields and names are parallel arrays: index i of each stands for the same limit. The
    // attribute spellings (remit_pertime_min) differ from the member names.
    std::int32_t* const fields[] = {&limits.remit_left,         &limits.remit_per_time_min,
                                    &limits.remit_per_time_max, &limits.remit_per_day_max,
                                    &limits.remit_fee,          &limits.remit_fee_vip};
    const char* const names[] = {"remit_left",       "remit_pertime_min", "remit_pertime_max",
                                 "remit_perday_max", "remit_fee",         "remit_fee_vip"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        const char* value = xml.GetAttributeExact(element, names[i], nullptr);
        // The break makes the order of names matter, not the order of the XML attributes. With
        // only remit_pertime_min="5", remit_left is missing first, so nothing is read and every
        // limit stays 0.
        if (!value) {
            break;
        }
        *fields[i] = DecimalValue(value);
    }
    return limits;
}

BankLimits BankLimitsOf(const std::optional<std::string>& propsFileText) {
    return propsFileText ? ParseBankLimits(*propsFileText) : BankLimits{};
}

} // namespace room::props
