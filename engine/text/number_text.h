#pragma once

#include <string>
#include <string_view>

namespace engine {

// Number reading and writing for documents, the same whatever locale GTK has set.

// Reads a decimal integer the way atol does ("12abc" is 12, "abc" is 0), saturating at the
// range of long; blank text gives `fallback`.
long ParseLeadingLong(std::string_view text, long fallback);

// Reads a decimal number the way atof does ("2.5kg" is 2.5, "abc" is 0), always with '.'
// as the decimal point; blank text gives `fallback`.
double ParseLeadingDouble(std::string_view text, double fallback);

// "%ld" and "%f" (six decimals), with '.' as the decimal point.
std::string FormatLong(long value);
std::string FormatFixed6(double value);

} // namespace engine
