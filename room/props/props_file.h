#pragma once

// The props file "Props.zip" (an XML document despite its name): the props catalogues of
// the shop and the bank's transfer limits. The bank and the shop find it by one rule, a
// resource name looked up on disk first and in the packs second, matching names in any
// case, so that both always read the same file. Reading and parsing it take the engine:
// the window does both and hands the session what the file holds (props_catalogue.h).

#include "room/props/props_catalogue.h"

#include <optional>
#include <string>

namespace room::props {

inline constexpr const char* kPropsFileName = "Props.zip";

// The props file's text, or nothing when it cannot be found or read.
std::optional<std::string> ReadPropsFile();

// Nothing when the text is no XML document.
std::optional<PropsCatalogue> ParsePropsCatalogue(const std::string& text);

// The bank's transfer limits, from the first "banklimit" child of the root. Reading stops
// at the first missing attribute; limits not read stay 0.
BankLimits ParseBankLimits(const std::string& text);
// The limits of the props file's text as ReadPropsFile answers it: none without the file.
BankLimits BankLimitsOf(const std::optional<std::string>& propsFileText);

} // namespace room::props
