// Answer packets for the screen tests, built field by field with the client's own packet code
// exactly as a game server writes them (chars, shorts, ints, string fields, raw bytes).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "hexrig/protocol/SendPackage.h"

namespace contesttest {

class AnswerBuilder {
public:
    AnswerBuilder(short command, short status) : package_(64, kEndianBig) {
        package_.SetCommand(command);
        package_.SetStatus(status);
    }
    AnswerBuilder& str(const std::string& s) {
        package_.GetBuffer()->Write(s.c_str());
        return *this;
    }
    AnswerBuilder& i8(int v) {
        package_.GetBuffer()->Write(static_cast<char>(v));
        return *this;
    }
    AnswerBuilder& i16(int v) {
        package_.GetBuffer()->Write(static_cast<short>(v));
        return *this;
    }
    AnswerBuilder& i32(int v) {
        package_.GetBuffer()->Write(static_cast<int>(v));
        return *this;
    }
    AnswerBuilder& raw(const std::vector<uint8_t>& bytes) {
        for (uint8_t b : bytes) package_.GetBuffer()->Write(static_cast<unsigned char>(b));
        return *this;
    }
    std::vector<uint8_t> bytes() {
        unsigned char* data = package_.GetData();
        return {data, data + package_.GetDataSize()};
    }

private:
    SendPackage package_;
};

// A request packet as the client must send it: the command and then string fields.
inline std::vector<uint8_t> RequestBytes(short command, const std::vector<std::string>& strings,
                                         const std::vector<int>& chars = {}) {
    SendPackage p(64, kEndianBig);
    p.SetCommand(command);
    for (const std::string& s : strings) p.GetBuffer()->Write(s.c_str());
    for (int c : chars) p.GetBuffer()->Write(static_cast<char>(c));
    unsigned char* data = p.GetData();
    return {data, data + p.GetDataSize()};
}

} // namespace contesttest
