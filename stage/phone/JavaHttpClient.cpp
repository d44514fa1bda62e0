// Exchanges through StageHttp: post(id, url, body, timeoutMillis, maxAnswerBytes) starts one, and
// the helper calls StageHttp.nativeComplete(id, status, body, error) from its thread when it ends
// (status -1: no HTTP answer).
#include "stage/phone/JavaHttpClient.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "stage/base/Log.h"
#include "stage/base/MainQueue.h"
#include "stage/phone/JavaServices.h"
#include "stage/phone/JavaSupport.h"

namespace stage::java {

// Starts HTTP POSTs in a Java helper and brings each answer back to the completion given with it.
// An exchange waits in a table shared by all clients, keyed by a numeric id that travels to Java
// and returns with the native callback. Whoever removes the entry under the mutex owns it and
// delivers it, so a completion is not run twice. This state is shared between a client and its
// exchanges, which lets a queued delivery still read it after the client is destroyed.
struct JavaHttpClient::State {
    std::atomic<int> pending{0};
    std::atomic<bool> alive{true};
};

namespace {

struct Exchange {
    std::shared_ptr<JavaHttpClient::State> state;
    HttpCompletion done;
    std::string tag;
};

std::mutex g_exchangeMutex;
// Never deleted, so a helper thread that reports while the process is ending still finds a live
// table.
std::map<jlong, Exchange>* g_exchanges = new std::map<jlong, Exchange>();
std::atomic<jlong> g_nextId{1};

// Runs the completion on the main thread; the pending count drops once it has run.
void deliver(Exchange exchange, HttpResponse response) {
    MainQueue::instance().post([exchange = std::move(exchange), response = std::move(response)] {
        // The alive flag covers answers already queued when the client was destroyed; the
        // destructor's sweep of the table covers those not yet reported.
        if (exchange.state->alive.load() && exchange.done) exchange.done(response);
        exchange.state->pending.fetch_sub(1);
    });
}

HttpResponse failure(const std::string& tag, std::string error) {
    HttpResponse response;
    response.tag = tag;
    response.errorText = std::move(error);
    return response;
}

// rfind from position 0 can match only at the start, which makes it a prefix test; it is
// case-sensitive.
bool isWebUrl(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

} // namespace

JavaHttpClient::JavaHttpClient() : state_(std::make_shared<State>()) {}

JavaHttpClient::~JavaHttpClient() {
    state_->alive.store(false);
    std::lock_guard lock(g_exchangeMutex);
    for (auto it = g_exchanges->begin(); it != g_exchanges->end();) {
        if (it->second.state == state_)
            it = g_exchanges->erase(it);
        else
            ++it;
    }
}

int JavaHttpClient::pending() const { return state_->pending.load(); }

int exchangesInFlight() {
    std::lock_guard lock(g_exchangeMutex);
    return static_cast<int>(g_exchanges->size());
}

void JavaHttpClient::post(HttpRequest request, HttpCompletion done) {
    // Counted before any check because the early failures below also go through deliver(), which
    // takes the count down again.
    state_->pending.fetch_add(1);
    Exchange exchange{state_, std::move(done), request.tag};
    if (!isWebUrl(request.url)) {
        deliver(std::move(exchange), failure(request.tag, "only http and https addresses are supported"));
        return;
    }
    StaticMethod method = staticMethod(kHttpClass, "post", "(JLjava/lang/String;[BII)V");
    if (!method) {
        deliver(std::move(exchange), failure(request.tag, "no HTTP helper"));
        return;
    }
    JNIEnv* env = method.env;
    const jlong id = g_nextId.fetch_add(1);
    LocalRef<jstring> url(env, newString(env, request.url));
    LocalRef<jbyteArray> body(
        env, newBytes(env, std::string_view(reinterpret_cast<const char*>(request.body.data()), request.body.size())));
    if (!url || !body) {
        deliver(std::move(exchange), failure(request.tag, "cannot hand the request to Java"));
        return;
    }
    {
        // Registered before the Java call, since the helper may report from its own thread before
        // that call returns. The lock ends here because nativeComplete takes the same mutex.
        std::lock_guard lock(g_exchangeMutex);
        g_exchanges->emplace(id, std::move(exchange));
    }
    const double timeout = request.timeoutSeconds > 0 ? request.timeoutSeconds : 30;
    // The cap keeps the value inside a jint: 30 s gives 30000, while 3,000,000 s would give 3.0e9
    // and becomes 2.0e9.
    const auto timeoutMillis = static_cast<jint>(std::min(timeout * 1000.0, 2.0e9));
    const auto maxBytes = static_cast<jint>(std::min<size_t>(request.maxAnswerBytes, 0x7FFFFFFF));
    env->CallStaticVoidMethod(method.cls, method.id, id, url.get(), body.get(), timeoutMillis, maxBytes);
    if (clearPendingException(env, "StageHttp.post")) {
        std::optional<Exchange> refused;
        {
            std::lock_guard lock(g_exchangeMutex);
            // The entry may be gone already if the helper reported before throwing; then that
            // report has delivered it and nothing is left to do.
            if (auto it = g_exchanges->find(id); it != g_exchanges->end()) {
                refused = std::move(it->second);
                g_exchanges->erase(it);
            }
        }
        if (refused) deliver(std::move(*refused), failure(request.tag, "the HTTP helper refused the request"));
    }
}

} // namespace stage::java

namespace stage {

std::shared_ptr<HttpClient> makeDefaultHttpClient() { return std::make_shared<java::JavaHttpClient>(); }

} // namespace stage

extern "C" JNIEXPORT void JNICALL Java_org_qv_stage_StageHttp_nativeComplete(JNIEnv* env, jclass, jlong id, jint status,
                                                                             jbyteArray body, jstring error) {
    using namespace stage;
    std::optional<java::Exchange> exchange;
    {
        std::lock_guard lock(java::g_exchangeMutex);
        // An unknown id is ignored, be it a second report or an exchange whose client was
        // destroyed.
        if (auto it = java::g_exchanges->find(id); it != java::g_exchanges->end()) {
            exchange = std::move(it->second);
            java::g_exchanges->erase(it);
        }
    }
    if (!exchange) return; // its client has gone
    HttpResponse response;
    response.tag = exchange->tag;
    response.httpStatus = status > 0 ? status : 0;
    std::string bytes = java::bytesFrom(env, body);
    response.body.assign(bytes.begin(), bytes.end());
    response.errorText = java::utf8From(env, error);
    // The helper's own error text wins, then a missing status, then a status outside 200 to 299.
    // So 404 without error text gives "HTTP status 404" with the body kept, and 204 succeeds.
    if (response.errorText.empty() && status <= 0) response.errorText = "no HTTP answer";
    if (response.errorText.empty() && (status < 200 || status > 299))
        response.errorText = "HTTP status " + std::to_string(status);
    response.succeeded = response.errorText.empty();
    java::deliver(std::move(*exchange), std::move(response));
}
