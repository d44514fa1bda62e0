// libcurl backend: requests are handed to one worker thread that runs a curl multi handle; the
// main thread only queues work and, later, runs the completions the worker posted to MainQueue.
#include "stage/net/CurlHttpClient.h"

#include "stage/base/Log.h"
#include "stage/base/MainQueue.h"

#include <curl/curl.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace stage {
namespace {

std::once_flag g_curlInit;

struct Exchange {
    HttpRequest request;
    HttpCompletion done;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::vector<uint8_t> received;
    bool tooLarge = false;   // the answer went past request.maxAnswerBytes
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Exchange() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

size_t appendReceived(char* data, size_t size, size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    const size_t n = size * count;
    // Whatever a server sends, the answer never takes more memory than the caller allows.
    if (n > exchange->request.maxAnswerBytes - std::min(exchange->request.maxAnswerBytes, exchange->received.size())) {
        exchange->tooLarge = true;
        return 0;   // curl ends the exchange with a write error
    }
    exchange->received.insert(exchange->received.end(), data, data + n);
    return n;
}

// Runs `done` on the main thread; the shared counter outlives the client, so a completion that
// runs after the client is gone still has a live counter to decrement.
void postCompletion(std::shared_ptr<std::atomic<int>> pending, HttpCompletion done, HttpResponse response) {
    MainQueue::instance().post([pending = std::move(pending), done = std::move(done), response = std::move(response)] {
        struct Finished {
            std::atomic<int>& count;
            ~Finished() { --count; }
        } finished{*pending};
        if (done) done(response);
    });
}

} // namespace

struct CurlHttpClient::Worker {
    explicit Worker(std::shared_ptr<std::atomic<int>> pendingCount) : pending(std::move(pendingCount)) {
        multi = curl_multi_init();
        if (multi) thread = std::thread([this] { run(); });
    }

    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        if (multi) curl_multi_wakeup(multi);
        if (thread.joinable()) thread.join();
        // Dropped here, on the destroying thread, so the completions' captures die where they were made.
        for (auto& [easy, exchange] : active) curl_multi_remove_handle(multi, easy);
        active.clear();
        incoming.clear();
        if (multi) curl_multi_cleanup(multi);
    }

    void queue(std::unique_ptr<Exchange> exchange) {
        if (!multi) {
            fail(std::move(exchange));
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            incoming.push_back(std::move(exchange));
        }
        if (multi) curl_multi_wakeup(multi);
    }

    void run() {
        for (;;) {
            std::vector<std::unique_ptr<Exchange>> fresh;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stopping) return;
                fresh.swap(incoming);
            }
            for (auto& exchange : fresh) start(std::move(exchange));

            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                CURL* easy = message->easy_handle;
                CURLcode result = message->data.result;
                curl_multi_remove_handle(multi, easy);
                auto it = active.find(easy);
                if (it == active.end()) continue;
                std::unique_ptr<Exchange> exchange = std::move(it->second);
                active.erase(it);
                finish(*exchange, result);
            }
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }

    void fail(std::unique_ptr<Exchange> exchange) {
        HttpResponse response;
        response.tag = exchange->request.tag;
        response.errorText = "could not start the request";
        postCompletion(pending, std::move(exchange->done), std::move(response));
    }

    void start(std::unique_ptr<Exchange> exchange) {
        CURL* easy = curl_easy_init();
        if (!easy) {
            fail(std::move(exchange));
            return;
        }
        exchange->easy = easy;
        exchange->headers = curl_slist_append(nullptr, "Content-Type: application/octet-stream");
        // No "Expect: 100-continue" round trip before larger bodies.
        exchange->headers = curl_slist_append(exchange->headers, "Expect:");

        const HttpRequest& request = exchange->request;
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // The stand-in servers run on loopback, which never goes through a proxy.
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                         request.body.empty() ? "" : reinterpret_cast<const char*>(request.body.data()));
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, exchange->headers);
        if (request.timeoutSeconds > 0) {
            double ms = request.timeoutSeconds * 1000.0;
            long limit = ms >= 2147483647.0 ? 2147483647L : (ms < 1.0 ? 1L : static_cast<long>(ms));
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limit);
        }
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendReceived);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, exchange.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, exchange->errorBuffer);

        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            fail(std::move(exchange));
            return;
        }
        active.emplace(easy, std::move(exchange));
    }

    void finish(Exchange& exchange, CURLcode result) {
        HttpResponse response;
        response.tag = exchange.request.tag;
        curl_easy_getinfo(exchange.easy, CURLINFO_RESPONSE_CODE, &response.httpStatus);
        if (result == CURLE_OK) {
            response.body = std::move(exchange.received);
            response.succeeded = response.httpStatus >= 200 && response.httpStatus < 300;
            if (!response.succeeded) response.errorText = "HTTP " + std::to_string(response.httpStatus);
        } else if (exchange.tooLarge) {
            response.errorText = "answer larger than " + std::to_string(exchange.request.maxAnswerBytes) + " bytes";
        } else {
            response.errorText = exchange.errorBuffer[0] ? exchange.errorBuffer : curl_easy_strerror(result);
        }
        postCompletion(pending, std::move(exchange.done), std::move(response));
    }

    std::shared_ptr<std::atomic<int>> pending;
    CURLM* multi = nullptr;
    std::mutex mutex;
    bool stopping = false;
    std::vector<std::unique_ptr<Exchange>> incoming;     // guarded by mutex
    std::map<CURL*, std::unique_ptr<Exchange>> active;   // worker thread only (until joined)
    std::thread thread;
};

CurlHttpClient::CurlHttpClient() : pending_(std::make_shared<std::atomic<int>>(0)) {
    std::call_once(g_curlInit, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) logError("HTTP client: curl_global_init failed");
    });
    MainQueue::instance();  // exists before the worker can post to it, so it outlives this client
    worker_ = std::make_unique<Worker>(pending_);
    if (!worker_->multi) logError("HTTP client: curl_multi_init failed; every request will fail");
}

CurlHttpClient::~CurlHttpClient() = default;

void CurlHttpClient::post(HttpRequest request, HttpCompletion done) {
    ++*pending_;
    auto exchange = std::make_unique<Exchange>();
    exchange->request = std::move(request);
    exchange->done = std::move(done);
    worker_->queue(std::move(exchange));
}

int CurlHttpClient::pending() const { return pending_->load(); }

std::shared_ptr<HttpClient> makeDefaultHttpClient() { return std::make_shared<CurlHttpClient>(); }

} // namespace stage
