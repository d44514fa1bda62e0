// Helpers for the protocol tests: hex byte strings and a capture of failed buffer checks.
#pragma once
#include "hexrig/protocol/BufferAssert.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// "12 34 ab" -> {0x12, 0x34, 0xAB}.
inline std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

inline std::string ToHex(const uint8_t* bytes, size_t n) {
    std::string out;
    char cell[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(cell, sizeof cell, i ? " %02X" : "%02X", bytes[i]);
        out += cell;
    }
    return out;
}

// Collects the messages of failed checks while it lives.
class AssertCapture {
public:
    AssertCapture() : previous_(GetBufferAssertSink()) {
        messages().clear();
        files().clear();
        SetBufferAssertSink(&Record);
    }
    ~AssertCapture() { SetBufferAssertSink(previous_); }
    static std::vector<std::string>& messages() {
        static std::vector<std::string> list;
        return list;
    }

    // The source file each failed check named.
    static std::vector<std::string>& files() {
        static std::vector<std::string> list;
        return list;
    }

private:
    static void Record(const char* message, const char* file, const char*, int) {
        messages().push_back(message);
        files().push_back(file);
    }
    BufferAssertSink previous_;
};
