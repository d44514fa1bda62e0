// Scanning printf-style conversions.
#include "common/Formats.h"

#include <cctype>

namespace kavtools {

std::vector<std::string> printfConversions(std::string_view text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        size_t start = i++;
        if (i < text.size() && text[i] == '%') continue;
        while (i < text.size() && std::string_view("-+ #0").find(text[i]) != std::string_view::npos) ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        if (i < text.size() && (text[i] == 'd' || text[i] == 'i')) {
            out.push_back("%d");
        } else if (i < text.size() && text[i] == 's' && i == start + 1) {
            out.push_back("%s");
        } else {
            size_t end = i < text.size() ? i + 1 : i;
            out.push_back(std::string(text.substr(start, end - start)));
            if (i >= text.size()) break;
        }
    }
    return out;
}

std::string describeConversions(const std::vector<std::string>& conversions) {
    if (conversions.empty()) return "-";
    std::string s;
    for (const auto& c : conversions) {
        if (!s.empty()) s += ' ';
        s += c;
    }
    return s;
}

} // namespace kavtools
