// A test double for HttpClient: keeps every request it is given and answers only when the test
// says so, with the bytes the test chooses. Main thread only.
#pragma once
#include "stage/net/HttpClient.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace stage {

class FakeHttpClient final : public HttpClient {
public:
    struct Sent {
        HttpRequest request;   // url, body bytes, tag, timeout as the caller gave them
        bool answered = false; // respond()/respondNow() was called for it
    };

    FakeHttpClient();
    ~FakeHttpClient() override;

    // Records the request; nothing is answered until the test responds.
    void post(HttpRequest request, HttpCompletion done) override;
    // Requests whose completion has not yet run (unanswered, or answered but not yet drained).
    int pending() const override;

    // Every request ever posted, oldest first; indexes stay valid for the client's life.
    const std::vector<Sent>& requests() const { return sent_; }
    // The last request posted, or null when none.
    const HttpRequest* lastRequest() const;
    // Indexes (into requests()) of requests not yet answered, oldest first.
    std::vector<size_t> unanswered() const;
    // Index of the oldest unanswered request, if any.
    std::optional<size_t> oldestUnanswered() const;

    // Answers request `index` through MainQueue, as the real client does: the completion runs at the
    // next drain. The response's tag is the request's unless set. False when the index is unknown or
    // already answered.
    bool respond(size_t index, HttpResponse response);
    // Same, but runs the completion right now, inside this call.
    bool respondNow(size_t index, HttpResponse response);
    // respond() for the oldest unanswered request; false when none is waiting.
    bool respondOldest(HttpResponse response);

    // Ready-made responses: a 2xx answer with these body bytes, a transport failure, an HTTP error.
    static HttpResponse ok(std::vector<uint8_t> body, long httpStatus = 200);
    static HttpResponse transportFailure(std::string errorText = "Couldn't connect to server");
    static HttpResponse httpError(long httpStatus, std::vector<uint8_t> body = {});

private:
    bool takeCompletion(size_t index, HttpResponse& response, HttpCompletion& done);

    std::vector<Sent> sent_;
    std::vector<HttpCompletion> completions_; // parallel to sent_; emptied once answered
    std::shared_ptr<int> pending_;            // shared with posted completions that outlive us
};

} // namespace stage
