// Awards in the database (the awards table, with the prize columns of the contests' schema step).
#include "server/podium/Awards.h"

#include "server/characters/Wallet.h"
#include "server/storage/Database.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace kav::server {
namespace {

// Allows one spelling per id: "12" passes, while "012", "12a" and "-12" fail. Eighteen digits
// always fit in int64_t, so the parse cannot overflow.
bool parseId(std::string_view text, int64_t& id) {
    if (text.empty() || text.size() > 18 || text[0] == '0') return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    return ec == std::errc() && end == text.data() + text.size() && id > 0;
}

} // namespace

// Negative amounts are stored as 0, and claimed_at is not set here, so the award joins the waiting
// list.
int64_t giveAwardWithPrize(Database& db, int64_t characterId, int kind, std::string_view text, AwardPrize prize,
                           int64_t now) {
    db.query(
          "INSERT INTO awards (character_id, kind, text, extra, created_at, coins, gold) "
          "VALUES (?1, ?2, ?3, '', ?4, ?5, ?6)")
        .bind(1, characterId)
        .bind(2, kind)
        .bind(3, text)
        .bind(4, now)
        .bind(5, prize.coins > 0 ? prize.coins : 0)
        .bind(6, prize.gold > 0 ? prize.gold : 0)
        .run();
    return db.lastInsertId();
}

// Awards beyond the limit appear once earlier ones are claimed: with 130 waiting, the list holds
// the 100 lowest ids.
std::vector<WaitingAward> waitingAwards(Database& db, int64_t characterId) {
    Statement q = db.query(
        "SELECT id, kind, text, extra, created_at FROM awards WHERE character_id = ?1 AND claimed_at IS NULL "
        "ORDER BY id LIMIT ?2");
    q.bind(1, characterId).bind(2, kAwardListLimit);
    std::vector<WaitingAward> out;
    while (q.step()) {
        WaitingAward a;
        a.id = q.columnInt(0);
        a.kind = int(q.columnInt(1));
        a.text = q.columnText(2);
        a.extra = q.columnText(3);
        a.createdAt = q.columnInt(4);
        out.push_back(std::move(a));
    }
    return out;
}

// The outcome starts as Unknown, so a malformed id, a missing award and another character's award
// all give the same answer.
AwardClaim claimAward(Database& db, int64_t characterId, std::string_view awardId, int64_t now) {
    AwardClaim claim;
    int64_t id = 0;
    if (!parseId(awardId, id)) return claim;
    // The character_id condition is the ownership check; the update further down goes by id alone
    // and depends on it.
    Statement q =
        db.query("SELECT claimed_at IS NOT NULL, coins, gold, text FROM awards WHERE id = ?1 AND character_id = ?2");
    q.bind(1, id).bind(2, characterId);
    if (!q.step()) return claim;
    const bool claimed = q.columnInt(0) != 0;
    claim.prize.coins = q.columnInt(1);
    claim.prize.gold = q.columnInt(2);
    claim.text = q.columnText(3);
    q.run();
    if (claimed) {
        claim.outcome = ClaimOutcome::AlreadyClaimed;
        // The prize was already read from the row, so it is cleared to keep callers from reporting
        // it as paid. The text stays filled.
        claim.prize = {};
        return claim;
    }
    // The mark and the payment belong to one step: only the request that marks it pays.
    db.query("UPDATE awards SET claimed_at = ?2 WHERE id = ?1 AND claimed_at IS NULL").bind(1, id).bind(2, now).run();
    // No changed row means the award was marked after the read above, so this call must not pay.
    if (db.changes() != 1) {
        claim.outcome = ClaimOutcome::AlreadyClaimed;
        claim.prize = {};
        return claim;
    }
    // Payment comes after the mark, and both last only if the caller commits; a rollback undoes
    // the two together.
    if (claim.prize.coins > 0) earn(db, characterId, Currency::Coins, claim.prize.coins);
    if (claim.prize.gold > 0) earn(db, characterId, Currency::Gold, claim.prize.gold);
    claim.outcome = ClaimOutcome::Paid;
    return claim;
}

// tm_year counts from 1900 and tm_mon from 0, hence the additions: 0 seconds gives "1970-01-01". A
// time gmtime_r cannot convert gives empty text.
std::string awardDateText(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (!gmtime_r(&t, &parts)) return "";
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    return text;
}

} // namespace kav::server
