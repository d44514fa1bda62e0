// Answers through the client's own SendPackage, so both sides share one encoding.
#include "server/commands/Reply.h"

#include "hexrig/protocol/SendPackage.h"
#include "server/commands/ErrorAnswer.h"

#include <algorithm>
#include <string>

namespace kav::server {
namespace {
// Most answers are small; the package grows up to the largest packet when a list needs it.
constexpr uint32_t kInitialCapacity = 256;
} // namespace

std::vector<uint8_t> errorAnswer(ErrorStatus status) {
    // The capacity is exactly the header, since an error answer has no body.
    SendPackage package(SendPackage::kHeaderSize, kEndianBig);
    package.SetCommand(0);
    package.SetStatus(status);
    const unsigned char* bytes = package.GetData();
    return std::vector<uint8_t>(bytes, bytes + package.GetDataSize());
}

Reply::Reply() : package_(std::make_unique<SendPackage>(kInitialCapacity, kEndianBig)) {}

Reply::~Reply() = default;

void Reply::writeChar(int value) { package_->GetBuffer()->Write(static_cast<char>(std::clamp(value, -128, 127))); }

void Reply::writeShort(int value) {
    package_->GetBuffer()->Write(static_cast<short>(std::clamp(value, -32768, 32767)));
}

void Reply::writeInt(int64_t value) {
    // Takes 64 bits so that large totals saturate instead of wrapping: 3000000000 goes out as
    // 2147483647.
    package_->GetBuffer()->Write(static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)));
}

void Reply::writeString(std::string_view text) {
    // A string_view need not end in a zero byte, which c_str() guarantees. Text after a zero byte
    // inside it is not sent.
    std::string copy(text);
    package_->GetBuffer()->Write(copy.c_str());
}

void Reply::writeEncoded(const std::vector<uint8_t>& bytes) {
    // The flag makes complete() false, so the dispatcher answers kErrorServer instead of sending a
    // success without its script.
    if (bytes.empty()) encodingFailed_ = true;
    WriteBuffer* buffer = package_->GetBuffer();
    for (uint8_t b : bytes) buffer->Write(static_cast<unsigned char>(b));
}

void Reply::fail(int status) {
    // A new package drops the old body together with any overflow it had run into, so a failed
    // command can still be answered with its own status. Fields written after this call go into
    // the new body.
    package_ = std::make_unique<SendPackage>(kInitialCapacity, kEndianBig);
    status_ = status;
    encodingFailed_ = false;
}

bool Reply::complete() const { return !encodingFailed_ && package_->IsComplete(); }

std::vector<uint8_t> Reply::finish(int answerCommand) {
    package_->SetCommand(static_cast<short>(answerCommand));
    package_->SetStatus(static_cast<short>(status_));
    const unsigned char* bytes = package_->GetData();
    // The dispatcher asks complete() first; this covers a package that still yields no bytes.
    if (!bytes) return errorAnswer(kErrorServer);
    return std::vector<uint8_t>(bytes, bytes + package_->GetDataSize());
}

} // namespace kav::server
