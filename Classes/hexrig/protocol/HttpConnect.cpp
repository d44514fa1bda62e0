// Requests go out through the engine's HTTP client; completions arrive on the main thread. Packet
// bodies carry the session token and passwords, so only tags, codes and errors are logged.
#include "hexrig/protocol/HttpConnect.h"

#include "hexrig/protocol/EngineBufferAssert.h"
#include "shell/App.h"
#include "stage/base/MainQueue.h"

std::string HttpConnect::baseRequestURL;

HttpConnect::HttpConnect() { RouteBufferAssertsToEngineLog(); }

HttpConnect::~HttpConnect() = default;

void HttpConnect::setHttpUrl(std::string url) { baseRequestURL = std::move(url); }

void HttpConnect::send(SendPackage* package, stage::Ref* target, HttpResponseHandler selector) {
    if (baseRequestURL.empty()) App::appLog("request's url is null!!");
    m_latest = stage::TargetHandler<HttpResponseHandler>(target, selector);
    Callback callback = std::make_shared<stage::TargetHandler<HttpResponseHandler>>(target, selector);
    m_waiting.push_back(callback);

    if (!package || !package->IsComplete()) {
        // Sending a packet with fields missing would hand the server wrong data.
        App::appLog("Request %d not sent: its fields do not fit in a packet", package ? package->GetCommand() : 0);
        delete package;
        ++m_refusedPending;
        retain();
        stage::MainQueue::instance().post([this, callback] {
            --m_refusedPending;
            deliver(callback, kResponseCodeFailed, nullptr);
            release();
        });
        return;
    }

    stage::HttpRequest request;
    request.url = baseRequestURL;
    request.tag = std::to_string(package->GetCommand());
    const unsigned char* bytes = package->GetData();
    request.body.assign(bytes, bytes + package->GetDataSize());
    delete package;

    stage::HttpClient* client = &stage::HttpClient::shared();
    retain(); // the pending request keeps the transport alive
    client->post(std::move(request), [this, callback](const stage::HttpResponse& response) {
        onCompleted(callback, &response);
        release();
    });
}

void HttpConnect::onHttpRequestCompleted(stage::HttpClient*, const stage::HttpResponse* response) {
    // A completion that names no request goes to the oldest one still waiting.
    Callback callback = m_waiting.empty() ? nullptr : m_waiting.front();
    onCompleted(callback, response);
}

void HttpConnect::onCompleted(const Callback& callback, const stage::HttpResponse* response) {
    if (!response) {
        deliver(callback, kResponseCodeEmpty, nullptr);
        return;
    }
    if (!response->tag.empty()) App::appLog("Request tag: %s", response->tag.c_str());
    App::appLog("Response code: %d", static_cast<int>(response->httpStatus));
    if (!response->succeeded) {
        App::appLog("Response failed: %s", response->errorText.c_str());
        deliver(callback, kResponseCodeFailed, nullptr);
        return;
    }
    const std::vector<uint8_t>& body = response->body;
    uint32_t size = body.size() > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(body.size());
    static const unsigned char kNoBytes = 0;
    RecvPackage package(body.empty() ? &kNoBytes : body.data(), size, kEndianBig);
    deliver(callback, kResponseCodeOk, &package);
}

void HttpConnect::forgetTarget(stage::Ref* target) {
    if (!target) return;
    if (m_latest.target() == target) m_latest.reset();
    for (const Callback& waiting : m_waiting)
        if (waiting->target() == target) waiting->reset();
}

int HttpConnect::pendingRequests() const { return stage::HttpClient::shared().pending() + m_refusedPending; }

void HttpConnect::deliver(const Callback& callback, int code, RecvPackage* package) {
    // Forgotten before the call: the callback may send again, which adds to the list while it runs.
    stage::TargetHandler<HttpResponseHandler> pair;
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
        if (*it == callback) {
            pair = **it;
            m_waiting.erase(it);
            break;
        }
    }
    if (!pair(code, package)) App::appLog("Response dropped: no screen is waiting for it");
}
