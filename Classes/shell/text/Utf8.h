// Counting and cutting user text by UTF-8 characters (a character cut short at the end of the
// text is not counted).
#pragma once
#include <string>

class StrUtil {
public:
    // Byte length of the character whose first byte is at p (1 for a stray byte, 0 for null).
    static int charCountOfUTF8(const char* p);
    // Number of whole characters in s.
    static int UTF8Length(std::string s);
    // The `count` characters of s beginning at character `start` (empty when none).
    static std::string getSubString(const std::string& s, int start, int count);
    // The first `count` characters of s.
    static std::string getSubString(std::string s, int count);
};

// Byte length of the character whose first byte is at p (as StrUtil::charCountOfUTF8).
int charCountOfUTF8(const char* p);
// Number of whole characters in s (as StrUtil::UTF8Length).
int UTF8Length(std::string s);
