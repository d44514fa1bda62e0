// Asynchronous HTTP POST: requests go out on a worker thread, completions come back on the main
// thread (through MainQueue, drained by the director each frame).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace stage {

struct HttpRequest {
    std::string url;
    std::vector<uint8_t> body;
    std::string tag;                 // caller's label, handed back in the response
    double timeoutSeconds = 30;      // whole exchange
    size_t maxAnswerBytes = 1 << 20; // a longer answer fails the exchange (packets are far smaller)
};

struct HttpResponse {
    bool succeeded = false; // transport worked and the status was 2xx
    long httpStatus = 0;    // 0 when no HTTP answer arrived
    std::vector<uint8_t> body;
    std::string errorText; // empty on success
    std::string tag;
};

using HttpCompletion = std::function<void(const HttpResponse&)>;

// The transport interface; a libcurl backend and test doubles implement it.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Starts a POST; `done` runs later on the main thread (never inside this call).
    virtual void post(HttpRequest request, HttpCompletion done) = 0;
    // Requests sent whose completion has not yet run on the main thread.
    virtual int pending() const = 0;

    // The client every caller uses; the profile's default back end unless replaced.
    static HttpClient& shared();
    // Installs another client (tests, driver); null restores the default. Not owned when raw.
    static void setShared(std::shared_ptr<HttpClient> client);
};

// The default client, made on first use of shared(): each build profile links one (libcurl on the
// desktop, the Java helper in the phone profile).
std::shared_ptr<HttpClient> makeDefaultHttpClient();

} // namespace stage
