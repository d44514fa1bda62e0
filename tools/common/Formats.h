// The printf conversions a text carries, as the game's formatter sees them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kavtools {

// The conversions of `text` in order: "%d" for every integer conversion (d or i, with flags and
// width), "%s" for a string, and the raw sequence (for example "%n" or a lone "%") for anything else;
// "%%" is a literal percent sign and is not listed.
std::vector<std::string> printfConversions(std::string_view text);

// Joins conversions with spaces ("%d %s"), or "-" for none.
std::string describeConversions(const std::vector<std::string>& conversions);

} // namespace kavtools
