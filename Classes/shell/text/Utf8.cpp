// The character length comes from the first byte alone, as far as six-byte forms; any byte that
// cannot start a character counts as a character of one byte.
#include "shell/text/Utf8.h"

namespace {

int LengthFromFirstByte(unsigned char b) {
    if (b < 0x80) return 1;
    if ((b >> 5) == 6) return 2;
    if ((b >> 4) == 14) return 3;
    if ((b >> 3) == 30) return 4;
    if ((b >> 2) == 62) return 5;
    if ((b >> 1) == 126) return 6;
    return 1;
}

// Calls visit(first byte index, length) for each whole character of s, in order.
template <typename Visit>
void ForEachCharacter(const std::string& s, Visit visit) {
    size_t pos = 0;
    while (pos < s.size()) {
        size_t length = static_cast<size_t>(LengthFromFirstByte(static_cast<unsigned char>(s[pos])));
        if (s.size() - pos < length) break;
        if (!visit(pos, length)) break;
        pos += length;
    }
}

} // namespace

int StrUtil::charCountOfUTF8(const char* p) {
    if (!p) return 0;
    return LengthFromFirstByte(static_cast<unsigned char>(*p));
}

int StrUtil::UTF8Length(std::string s) {
    int count = 0;
    ForEachCharacter(s, [&count](size_t, size_t) {
        ++count;
        return true;
    });
    return count;
}

std::string StrUtil::getSubString(const std::string& s, int start, int count) {
    long long total = UTF8Length(s);
    long long wanted = count;
    if (static_cast<long long>(start) + wanted > total) wanted = total - start;
    std::string result;
    if (wanted <= 0) return result;
    long long index = 0;
    long long appended = 0;
    ForEachCharacter(s, [&](size_t pos, size_t length) {
        if (index++ < start) return true;
        result.append(s, pos, length);
        return ++appended < wanted;
    });
    return result;
}

std::string StrUtil::getSubString(std::string s, int count) { return getSubString(s, 0, count); }

int charCountOfUTF8(const char* p) { return StrUtil::charCountOfUTF8(p); }

int UTF8Length(std::string s) { return StrUtil::UTF8Length(s); }
