// The answer to one request: a status and the body fields, written with the client's own packet
// code. The dispatcher puts the answer's command number on it.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class SendPackage;

namespace kav::server {

class Reply {
public:
    Reply();
    ~Reply();
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;

    // Append a char, short, int or string field; numbers outside the field's range are clamped.
    void writeChar(int value);
    void writeShort(int value);
    void writeInt(int64_t value);
    void writeString(std::string_view text);
    // Appends bytes already encoded (a fight script); an empty block marks the answer incomplete.
    void writeEncoded(const std::vector<uint8_t>& bytes);

    // Ends the answer with a command-specific failure status and drops any body written so far.
    void fail(int status);
    // The status so far (0 unless fail() was called).
    int status() const { return status_; }
    // True when every field fitted into one packet.
    bool complete() const;
    // The packet bytes with the given answer command.
    std::vector<uint8_t> finish(int answerCommand);

private:
    std::unique_ptr<SendPackage> package_;
    int status_ = 0;
    bool encodingFailed_ = false;
};

} // namespace kav::server
