// The transport: posts a request packet to the current server address and delivers each answer to
// the screen callback that was given with its request, so two screens waiting at once (a chat room
// polling under an add-friend popup) each get their own answer. Screens are held weakly: an answer
// for a screen that is gone is logged and dropped.
#pragma once
#include "hexrig/protocol/RecvPackage.h"
#include "hexrig/protocol/ResponseCode.h"
#include "hexrig/protocol/SendPackage.h"
#include "shell/Singleton.h"
#include "stage/base/Ref.h"
#include "stage/net/HttpClient.h"

#include <memory>
#include <string>
#include <vector>

// A screen's answer handler: called with a responseCode and the answer (null unless the code is
// kResponseCodeOk; valid only during the call).
using HttpResponseHandler = void (stage::Ref::*)(int code, RecvPackage* package);

// Turns a screen's member function into an HttpResponseHandler.
template <class T>
HttpResponseHandler httpResponseHandler(void (T::*f)(int, RecvPackage*)) {
    return static_cast<HttpResponseHandler>(f);
}

class HttpConnect : public stage::Ref, public Singleton<HttpConnect> {
public:
    // The address every request is posted to.
    static std::string baseRequestURL;

    HttpConnect();
    ~HttpConnect() override;

    // Sets baseRequestURL.
    void setHttpUrl(std::string url);
    // Sends the packet (and destroys it) with `target`/`selector` as the callback for its answer.
    // A packet whose fields did not all fit is not sent: the callback then receives
    // kResponseCodeFailed on a later frame.
    void send(SendPackage* package, stage::Ref* target, HttpResponseHandler selector);
    // Completion of an exchange (main thread) that names no request: delivered to the oldest waiting one.
    void onHttpRequestCompleted(stage::HttpClient* client, const stage::HttpResponse* response);
    // Forgets every waiting callback that names this screen; screens call it when they are destroyed.
    void forgetTarget(stage::Ref* target);
    // The screen that sent last, while it lives and is not forgotten, or null.
    stage::Ref* getTarget() const { return m_latest.target(); }
    // Requests sent whose completion has not yet been delivered.
    int pendingRequests() const;

private:
    using Callback = std::shared_ptr<stage::TargetHandler<HttpResponseHandler>>;
    // Calls the request's callback (once) and forgets it.
    void deliver(const Callback& callback, int code, RecvPackage* package);
    void onCompleted(const Callback& callback, const stage::HttpResponse* response);

    std::vector<Callback> m_waiting; // the callbacks of requests not yet answered, oldest first
    stage::TargetHandler<HttpResponseHandler> m_latest;
    int m_refusedPending = 0;
};
