// The transport: posts a request packet to the current server address and delivers the answer to
// the one stored screen callback. Every send replaces that callback; the screen is held weakly,
// so an answer for a screen that is gone is logged and dropped.
#pragma once
#include "hexrig/protocol/RecvPackage.h"
#include "hexrig/protocol/ResponseCode.h"
#include "hexrig/protocol/SendPackage.h"
#include "shell/Singleton.h"
#include "stage/base/Ref.h"
#include "stage/net/HttpClient.h"

#include <string>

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
    // Sends the packet (and destroys it) with `target`/`selector` as the callback for this and any
    // later answer until the next send. A packet whose fields did not all fit is not sent: the
    // callback then receives kResponseCodeFailed on a later frame.
    void send(SendPackage* package, stage::Ref* target, HttpResponseHandler selector);
    // Completion of an exchange (main thread): delivers the answer or the failure to the callback.
    void onHttpRequestCompleted(stage::HttpClient* client, const stage::HttpResponse* response);
    // Forgets the callback if it names this screen; screens call it when they are destroyed.
    void forgetTarget(stage::Ref* target);
    // The screen the next answer goes to, or null.
    stage::Ref* getTarget() const { return m_callback.target(); }
    // Requests sent whose completion has not yet been delivered.
    int pendingRequests() const;

private:
    void deliver(int code, RecvPackage* package);

    stage::TargetHandler<HttpResponseHandler> m_callback;
    int m_refusedPending = 0;
};
