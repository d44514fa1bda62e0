// The process-wide HTTP client: the profile's default back end, made on first use, unless another is installed.
#include "stage/net/HttpClient.h"

#include "stage/base/MainQueue.h"

#include <mutex>

namespace stage {
namespace {

struct SharedClients {
    std::mutex mutex;
    std::shared_ptr<HttpClient> installed;
    std::shared_ptr<HttpClient> fallback;
};

// Made after the main queue, so it is destroyed (and its worker joined) before the queue goes.
SharedClients& sharedClients() {
    MainQueue::instance();
    static SharedClients clients;
    return clients;
}

} // namespace

HttpClient& HttpClient::shared() {
    SharedClients& c = sharedClients();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.installed) return *c.installed;
    if (!c.fallback) c.fallback = makeDefaultHttpClient();
    return *c.fallback;
}

void HttpClient::setShared(std::shared_ptr<HttpClient> client) {
    SharedClients& c = sharedClients();
    std::shared_ptr<HttpClient> previous;
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        previous = std::move(c.installed);
        c.installed = std::move(client);
    }
    // `previous` is released here, outside the lock (a client's destructor joins its worker).
}

} // namespace stage
