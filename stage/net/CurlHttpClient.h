// The libcurl backend of HttpClient: one worker thread drives every exchange at once through a
// curl multi handle, and each completion is posted to MainQueue to run on the main thread.
#pragma once
#include "stage/net/HttpClient.h"

#include <atomic>
#include <memory>

namespace stage {

class CurlHttpClient final : public HttpClient {
public:
    enum class Opening { Now, Later };
    // Starts the worker thread, which opens the library at once (Now) or when open() is called
    // (Later: requests posted until then wait for it).
    explicit CurlHttpClient(Opening opening = Opening::Now);
    // Lets a Later client's worker open the library and send what waits (once; more calls do nothing).
    void open();
    // Stops the worker and joins it; exchanges still in flight are dropped and their completions
    // never run. Completions already posted still run safely after this.
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    // POSTs the body as application/octet-stream; no redirects are followed; only http and https.
    void post(HttpRequest request, HttpCompletion done) override;
    int pending() const override;

private:
    struct Worker;
    std::shared_ptr<std::atomic<int>> pending_;
    std::unique_ptr<Worker> worker_;
};

} // namespace stage
