// Picking opponents.
#include "server/contests/ChallengeList.h"

#include "server/storage/Database.h"

#include <algorithm>

namespace kav::server {

std::vector<CharacterRecord> pickOpponents(Database& db, const CharacterRecord& player, std::mt19937_64& rng) {
    std::vector<std::string> nearIds, fartherIds; // each nearest first
    {
        // The limit applies before the split into near and farther: with 40 characters inside the
        // level window, only the 30 nearest can be picked. Equal distances are ordered by id.
        Statement q = db.query(
            "SELECT a.user_id, abs(c.level - ?3) FROM characters c JOIN accounts a ON a.id = c.account_id "
            "WHERE c.server_id = ?1 AND c.id != ?2 ORDER BY abs(c.level - ?3), c.id LIMIT ?4");
        q.bind(1, player.serverId).bind(2, player.id).bind(3, player.level).bind(4, kChallengeListPool);
        while (q.step()) (q.columnInt(1) <= kChallengeLevelWindow ? nearIds : fartherIds).push_back(q.columnText(0));
    }
    std::shuffle(nearIds.begin(), nearIds.end(), rng);
    std::vector<std::string> picked(nearIds.begin(),
                                    nearIds.begin() + std::min<size_t>(nearIds.size(), kChallengeListSize));
    // Runs only when the window gave fewer than ten. With 6 near and 24 farther ids, the 6 are
    // joined by the first 4 farther ones, which were not shuffled and so are the nearest.
    for (size_t i = 0; picked.size() < size_t(kChallengeListSize) && i < fartherIds.size(); ++i)
        picked.push_back(fartherIds[i]);
    std::vector<CharacterRecord> out;
    for (const std::string& userId : picked) {
        // An id that finds no character is skipped, so the list may be shorter than the pick.
        if (std::optional<CharacterRecord> c = findCharacterByUserId(db, userId, player.serverId)) out.push_back(*c);
    }
    std::sort(out.begin(), out.end(), [](const CharacterRecord& a, const CharacterRecord& b) {
        return a.level != b.level ? a.level > b.level : a.name < b.name;
    });
    return out;
}

} // namespace kav::server
