// The process-wide HTTP client: the profile's default back end, made on first use, unless another is installed.
#include "stage/net/HttpClient.h"

#include <mutex>

namespace stage {
namespace {

struct SharedClients {
    std::mutex mutex;
    std::shared_ptr<HttpClient> installed;
    std::shared_ptr<HttpClient> fallback;
};

// Destroyed at exit, which joins the client's worker; the main queue it posts to outlives it.
SharedClients& sharedClients() {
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
