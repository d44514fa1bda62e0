// libcurl backend: requests are handed to one worker thread that runs a curl multi handle; the
// main thread only queues work and, later, runs the completions the worker posted to MainQueue.
// The worker opens the library itself, so neither the program's start nor the main thread waits
// for it to load.
#include "stage/net/CurlHttpClient.h"

#include "stage/base/Log.h"
#include "stage/base/MainQueue.h"
#include "stage/net/CurlLibrary.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace stage {
namespace {

struct Exchange {
    HttpRequest request;
    HttpCompletion done;
    const CurlLibrary* curl = nullptr; // set with the handles
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::vector<uint8_t> received;
    bool tooLarge = false; // the answer went past request.maxAnswerBytes
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Exchange() {
        if (easy) curl->curl_easy_cleanup(easy);
        if (headers) curl->curl_slist_free_all(headers);
    }
};

size_t appendReceived(char* data, size_t size, size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    const size_t n = size * count;
    // Whatever a server sends, the answer never takes more memory than the caller allows.
    if (n > exchange->request.maxAnswerBytes - std::min(exchange->request.maxAnswerBytes, exchange->received.size())) {
        exchange->tooLarge = true;
        return 0; // curl ends the exchange with a write error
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
    Worker(std::shared_ptr<std::atomic<int>> pendingCount, bool openNow)
        : pending(std::move(pendingCount)), openAsked(openNow) {
        thread = std::thread([this] { run(); });
    }

    void open() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            openAsked = true;
        }
        changed.notify_all();
    }

    ~Worker() {
        const CurlLibrary* library = nullptr;
        CURLM* wake = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            library = curl;
            wake = multi;
        }
        changed.notify_all();
        if (wake) library->curl_multi_wakeup(wake);
        if (thread.joinable()) thread.join();
        // Dropped here, on the destroying thread, so the completions' captures die where they were made.
        for (auto& [easy, exchange] : active) curl->curl_multi_remove_handle(multi, easy);
        active.clear();
        incoming.clear();
        if (multi) curl->curl_multi_cleanup(multi);
    }

    void queue(std::unique_ptr<Exchange> exchange) {
        const CurlLibrary* library = nullptr;
        CURLM* wake = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!unusable) {
                incoming.push_back(std::move(exchange));
                library = curl;
                wake = multi;
            }
        }
        // Before the worker has its handle it takes what is queued as soon as it has one.
        if (exchange) {
            fail(std::move(exchange));
        } else if (wake) {
            library->curl_multi_wakeup(wake);
        }
    }

    // Opens the library and makes the multi handle; without them every request fails.
    bool prepare() {
        std::string why;
        const CurlLibrary* library = curlLibrary(&why);
        CURLM* handle = library ? library->curl_multi_init() : nullptr;
        if (library && !handle) why = "curl_multi_init failed";
        std::vector<std::unique_ptr<Exchange>> refused;
        {
            std::lock_guard<std::mutex> lock(mutex);
            curl = library;
            multi = handle;
            if (!handle) {
                unusable = true;
                refused.swap(incoming);
            }
        }
        if (handle) return true;
        logError("HTTP client: " + why + "; every request will fail");
        for (auto& exchange : refused) fail(std::move(exchange));
        return false;
    }

    void run() {
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return openAsked || stopping; });
            if (stopping) return;
        }
        if (!prepare()) return;
        for (;;) {
            std::vector<std::unique_ptr<Exchange>> fresh;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stopping) return;
                fresh.swap(incoming);
            }
            for (auto& exchange : fresh) start(std::move(exchange));

            int running = 0;
            curl->curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* message = curl->curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                CURL* easy = message->easy_handle;
                CURLcode result = message->data.result;
                curl->curl_multi_remove_handle(multi, easy);
                auto it = active.find(easy);
                if (it == active.end()) continue;
                std::unique_ptr<Exchange> exchange = std::move(it->second);
                active.erase(it);
                finish(*exchange, result);
            }
            curl->curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }

    void fail(std::unique_ptr<Exchange> exchange) {
        HttpResponse response;
        response.tag = exchange->request.tag;
        response.errorText = "could not start the request";
        postCompletion(pending, std::move(exchange->done), std::move(response));
    }

    void start(std::unique_ptr<Exchange> exchange) {
        CURL* easy = curl->curl_easy_init();
        if (!easy) {
            fail(std::move(exchange));
            return;
        }
        exchange->curl = curl;
        exchange->easy = easy;
        // The body goes out bare: an empty value removes a header the library would add on its
        // own (a form content type, "Accept: */*", and "Expect: 100-continue" before larger bodies).
        exchange->headers = curl->curl_slist_append(nullptr, "Content-Type:");
        exchange->headers = curl->curl_slist_append(exchange->headers, "Accept:");
        exchange->headers = curl->curl_slist_append(exchange->headers, "Expect:");

        const HttpRequest& request = exchange->request;
        curl->curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        curl->curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl->curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl->curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // The stand-in servers run on loopback, which never goes through a proxy.
        curl->curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        curl->curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl->curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl->curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                               request.body.empty() ? "" : reinterpret_cast<const char*>(request.body.data()));
        curl->curl_easy_setopt(easy, CURLOPT_HTTPHEADER, exchange->headers);
        if (request.timeoutSeconds > 0) {
            double ms = request.timeoutSeconds * 1000.0;
            long limit = ms >= 2147483647.0 ? 2147483647L : (ms < 1.0 ? 1L : static_cast<long>(ms));
            curl->curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limit);
        }
        curl->curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendReceived);
        curl->curl_easy_setopt(easy, CURLOPT_WRITEDATA, exchange.get());
        curl->curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, exchange->errorBuffer);

        if (curl->curl_multi_add_handle(multi, easy) != CURLM_OK) {
            fail(std::move(exchange));
            return;
        }
        active.emplace(easy, std::move(exchange));
    }

    void finish(Exchange& exchange, CURLcode result) {
        HttpResponse response;
        response.tag = exchange.request.tag;
        curl->curl_easy_getinfo(exchange.easy, CURLINFO_RESPONSE_CODE, &response.httpStatus);
        if (result == CURLE_OK) {
            response.body = std::move(exchange.received);
            response.succeeded = response.httpStatus >= 200 && response.httpStatus < 300;
            if (!response.succeeded) response.errorText = "HTTP " + std::to_string(response.httpStatus);
        } else if (exchange.tooLarge) {
            response.errorText = "answer larger than " + std::to_string(exchange.request.maxAnswerBytes) + " bytes";
        } else {
            response.errorText = exchange.errorBuffer[0] ? exchange.errorBuffer : curl->curl_easy_strerror(result);
        }
        postCompletion(pending, std::move(exchange.done), std::move(response));
    }

    std::shared_ptr<std::atomic<int>> pending;
    std::mutex mutex;
    // Set once by the worker when it has opened the library (guarded by mutex until then).
    const CurlLibrary* curl = nullptr;
    CURLM* multi = nullptr;
    bool unusable = false;  // the library or its handle could not be had
    bool openAsked = false; // the worker may open the library
    bool stopping = false;
    std::condition_variable changed;                   // openAsked or stopping
    std::vector<std::unique_ptr<Exchange>> incoming;   // guarded by mutex
    std::map<CURL*, std::unique_ptr<Exchange>> active; // worker thread only (until joined)
    std::thread thread;
};

CurlHttpClient::CurlHttpClient(Opening opening) : pending_(std::make_shared<std::atomic<int>>(0)) {
    MainQueue::instance(); // exists before the worker can post to it, so it outlives this client
    worker_ = std::make_unique<Worker>(pending_, opening == Opening::Now);
}

void CurlHttpClient::open() { worker_->open(); }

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
