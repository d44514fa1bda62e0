// The notice in memory, read again each second and whenever the notices changed.
#include "server/hub/NoticeCopies.h"

#include "server/hub/HubNews.h"

namespace kav::server {

// Answers notice lookups from a copy per server, and reads the database when no copy fits the
// current second.
NoticeCopies::NoticeCopies(Database& db) : db_(db), notices_(db.watchChanges("notices")) {}

std::optional<std::string> NoticeCopies::find(int serverId, int64_t now) {
    std::optional<ReadStamp> stamp = db_.readStamp();
    // Without a stamp there is nothing to check a copy against, so the answer is read directly and
    // not kept.
    if (!stamp) return currentNotice(db_, serverId, now);
    auto lastChange = [this](const Notice&) { return notices_.anyRow(); };
    std::optional<Notice> copy = copies_.find(serverId, *stamp, lastChange);
    if (copy && copy->at == now) return copy->text;
    const auto readAt = std::chrono::steady_clock::now();
    Notice notice{now, currentNotice(db_, serverId, now)};
    copies_.keep(serverId, notice, *stamp, readAt);
    return notice.text;
}

} // namespace kav::server
