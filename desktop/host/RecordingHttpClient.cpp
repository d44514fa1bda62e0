// Recording decorator of the HTTP client.
#include "desktop/host/RecordingHttpClient.h"

namespace kav::desktop {

// Each request is logged before it goes to the inner client, and its completion just before the
// caller's handler runs, so takeEvents() hands out both kinds in the order they were seen. The
// completion captures the log rather than the client, so it can still record after the client is
// gone. A packet's command and status come from packetField16, which gives nothing when the body
// is too short: offset 2 needs at least 4 bytes.
std::optional<int> packetField16(const std::vector<uint8_t>& body, size_t offset) {
    if (body.size() < offset + 2) return std::nullopt;
    // The cast to int16_t makes the joined value signed: FF FE is 0xFFFE, which becomes -2.
    return static_cast<int>(static_cast<int16_t>(static_cast<uint16_t>((body[offset] << 8) | body[offset + 1])));
}

std::string toHex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

RecordingHttpClient::RecordingHttpClient(std::shared_ptr<stage::HttpClient> inner)
    : inner_(std::move(inner)), log_(std::make_shared<Log>()) {}

void RecordingHttpClient::post(stage::HttpRequest request, stage::HttpCompletion done) {
    NetEvent sent;
    sent.kind = NetEvent::Kind::Request;
    sent.url = request.url;
    sent.command = packetField16(request.body, 2);
    sent.body = request.body;
    {
        // The lock ends before the request is passed on, since a completion that ran inside post()
        // would take the same mutex.
        std::lock_guard<std::mutex> lock(log_->mutex);
        log_->events.push_back(std::move(sent));
    }
    std::shared_ptr<Log> log = log_;
    inner_->post(std::move(request), [log, done = std::move(done)](const stage::HttpResponse& response) {
        NetEvent received;
        received.kind = NetEvent::Kind::Completion;
        received.code = response.succeeded ? 0 : 2;
        received.http = response.httpStatus;
        received.error = response.errorText;
        received.command = packetField16(response.body, 2);
        received.status = packetField16(response.body, 4);
        received.body = response.body;
        {
            std::lock_guard<std::mutex> lock(log->mutex);
            log->events.push_back(std::move(received));
        }
        if (done) done(response);
    });
}

std::vector<NetEvent> RecordingHttpClient::takeEvents() {
    std::lock_guard<std::mutex> lock(log_->mutex);
    std::vector<NetEvent> out;
    out.swap(log_->events);
    return out;
}

} // namespace kav::desktop
