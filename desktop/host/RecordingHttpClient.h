// An HttpClient that passes every request to another client and keeps a record of what was sent
// and of each completion as the game receives it, for the driver's `net` command.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "stage/net/HttpClient.h"

namespace kav::desktop {

// One request sent or one completion delivered.
struct NetEvent {
    enum class Kind { Request, Completion };
    Kind kind = Kind::Request;
    std::string url;            // requests
    std::optional<int> command; // the packet's command (bytes 2..3, big-endian); none when too short
    std::optional<int> status;  // completions: the packet's status (bytes 4..5)
    int code = 0;               // completions: 0 answer arrived, 2 failed (what the game sees)
    long http = 0;              // completions: HTTP status, 0 when none
    std::string error;          // completions: the transport's error text
    std::vector<uint8_t> body;
};

// The signed 16-bit big-endian field at `offset` of a packet body, when the body is long enough.
std::optional<int> packetField16(const std::vector<uint8_t>& body, size_t offset);
// Lower-case hexadecimal of the bytes.
std::string toHex(const std::vector<uint8_t>& bytes);

class RecordingHttpClient final : public stage::HttpClient {
public:
    // Forwards to `inner` (not null).
    explicit RecordingHttpClient(std::shared_ptr<stage::HttpClient> inner);

    void post(stage::HttpRequest request, stage::HttpCompletion done) override;
    int pending() const override { return inner_->pending(); }

    // Events recorded since the last take, oldest first; forgets them.
    std::vector<NetEvent> takeEvents();

private:
    struct Log {
        std::mutex mutex;
        std::vector<NetEvent> events;
    };
    std::shared_ptr<stage::HttpClient> inner_;
    std::shared_ptr<Log> log_; // shared with completions that may outlive this client
};

} // namespace kav::desktop
