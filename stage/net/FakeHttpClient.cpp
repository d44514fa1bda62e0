// The recording, test-driven HTTP client.
#include "stage/net/FakeHttpClient.h"

#include "stage/base/MainQueue.h"

namespace stage {

FakeHttpClient::FakeHttpClient() : pending_(std::make_shared<int>(0)) {}

FakeHttpClient::~FakeHttpClient() = default;

void FakeHttpClient::post(HttpRequest request, HttpCompletion done) {
    sent_.push_back(Sent{std::move(request), false});
    completions_.push_back(std::move(done));
    // The count sits behind a shared pointer because an answer queued by respond() may run after
    // the client is gone and must still have an int to lower.
    ++*pending_;
}

int FakeHttpClient::pending() const { return *pending_; }

const HttpRequest* FakeHttpClient::lastRequest() const { return sent_.empty() ? nullptr : &sent_.back().request; }

std::vector<size_t> FakeHttpClient::unanswered() const {
    std::vector<size_t> out;
    for (size_t i = 0; i < sent_.size(); ++i)
        if (!sent_[i].answered) out.push_back(i);
    return out;
}

std::optional<size_t> FakeHttpClient::oldestUnanswered() const {
    for (size_t i = 0; i < sent_.size(); ++i)
        if (!sent_[i].answered) return i;
    return std::nullopt;
}

// Claims a request for one answer: it is marked answered before its completion runs, so a second
// answer to the same index gets false, even from inside that completion.
bool FakeHttpClient::takeCompletion(size_t index, HttpResponse& response, HttpCompletion& done) {
    if (index >= sent_.size() || sent_[index].answered) return false;
    sent_[index].answered = true;
    if (response.tag.empty()) response.tag = sent_[index].request.tag;
    // Moved out to the caller first, since a completion that posts again grows completions_ and
    // could move the function while it runs.
    done = std::move(completions_[index]);
    // A moved-from std::function has an unspecified value; the null makes the slot surely empty.
    completions_[index] = nullptr;
    return true;
}

bool FakeHttpClient::respond(size_t index, HttpResponse response) {
    HttpCompletion done;
    if (!takeCompletion(index, response, done)) return false;
    // Captures the counter and not `this`, so the drain needs nothing from the client.
    MainQueue::instance().post([pending = pending_, done = std::move(done), response = std::move(response)] {
        // The destructor lowers the count after the completion returns or throws, so pending()
        // still includes this request while `done` runs.
        struct Finished {
            int& count;
            ~Finished() { --count; }
        } finished{*pending};
        if (done) done(response);
    });
    return true;
}

bool FakeHttpClient::respondNow(size_t index, HttpResponse response) {
    HttpCompletion done;
    if (!takeCompletion(index, response, done)) return false;
    struct Finished {
        int& count;
        ~Finished() { --count; }
    } finished{*pending_};
    if (done) done(response);
    return true;
}

bool FakeHttpClient::respondOldest(HttpResponse response) {
    auto index = oldestUnanswered();
    return index && respond(*index, std::move(response));
}

HttpResponse FakeHttpClient::ok(std::vector<uint8_t> body, long httpStatus) {
    HttpResponse r;
    r.succeeded = true;
    r.httpStatus = httpStatus;
    r.body = std::move(body);
    return r;
}

HttpResponse FakeHttpClient::transportFailure(std::string errorText) {
    HttpResponse r;
    // `succeeded` stays false and `httpStatus` 0, which is how a caller tells this from
    // httpError().
    r.errorText = std::move(errorText);
    return r;
}

HttpResponse FakeHttpClient::httpError(long httpStatus, std::vector<uint8_t> body) {
    HttpResponse r;
    r.httpStatus = httpStatus;
    r.body = std::move(body);
    r.errorText = "HTTP " + std::to_string(httpStatus);
    return r;
}

} // namespace stage
