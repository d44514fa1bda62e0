// HTTP POST through the Java helper "org/qv/stage/StageHttp" (the platform's own HTTP client):
// the helper runs each exchange on its own threads and reports back through a native call, whose
// result is posted to the main thread like every completion.
#pragma once
#include <memory>

#include "stage/net/HttpClient.h"

namespace stage::java {

class JavaHttpClient final : public HttpClient {
public:
    JavaHttpClient();
    // Exchanges still in flight are dropped: their completions never run.
    ~JavaHttpClient() override;
    JavaHttpClient(const JavaHttpClient&) = delete;
    JavaHttpClient& operator=(const JavaHttpClient&) = delete;

    // Only http and https; no redirects are followed (the helper's rule).
    void post(HttpRequest request, HttpCompletion done) override;
    int pending() const override;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// Exchanges handed to the helper that have not reported back yet (every client).
int exchangesInFlight();

} // namespace stage::java
