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
    m_callback = stage::TargetHandler<HttpResponseHandler>(target, selector);

    if (!package || !package->IsComplete()) {
        // Sending a packet with fields missing would hand the server wrong data.
        App::appLog("Request %d not sent: its fields do not fit in a packet", package ? package->GetCommand() : 0);
        delete package;
        ++m_refusedPending;
        retain();
        stage::MainQueue::instance().post([this] {
            --m_refusedPending;
            deliver(kResponseCodeFailed, nullptr);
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
    client->post(std::move(request), [this, client](const stage::HttpResponse& response) {
        onHttpRequestCompleted(client, &response);
        release();
    });
}

void HttpConnect::onHttpRequestCompleted(stage::HttpClient*, const stage::HttpResponse* response) {
    if (!response) {
        deliver(kResponseCodeEmpty, nullptr);
        return;
    }
    if (!response->tag.empty()) App::appLog("Request tag: %s", response->tag.c_str());
    App::appLog("Response code: %d", static_cast<int>(response->httpStatus));
    if (!response->succeeded) {
        App::appLog("Response failed: %s", response->errorText.c_str());
        deliver(kResponseCodeFailed, nullptr);
        return;
    }
    const std::vector<uint8_t>& body = response->body;
    uint32_t size = body.size() > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(body.size());
    static const unsigned char kNoBytes = 0;
    RecvPackage package(body.empty() ? &kNoBytes : body.data(), size, kEndianBig);
    deliver(kResponseCodeOk, &package);
}

void HttpConnect::forgetTarget(stage::Ref* target) {
    if (target && m_callback.target() == target) m_callback.reset();
}

int HttpConnect::pendingRequests() const { return stage::HttpClient::shared().pending() + m_refusedPending; }

void HttpConnect::deliver(int code, RecvPackage* package) {
    // A copy: the callback may send again, which replaces the stored pair while it runs.
    stage::TargetHandler<HttpResponseHandler> callback = m_callback;
    if (!callback(code, package)) App::appLog("Response dropped: no screen is waiting for it");
}
