// Game server commands 61 (inbox), 60 (leave a letter) and 34 (suggestion).
//
// Rules of ours:
// - A letter goes only to a player who has a character on this server, never to oneself; the
//   sender is the session's player, whatever the request says.
// - A letter is 1 to 30 characters (a longer one is refused with a status, not an error), a suggestion 20 to 100, of plain text (valid UTF-8 without
//   control characters); both are stored and sent back exactly as written, never interpreted.
// - A player writes at most 10 letters a minute; a player keeps his 100 newest letters.
#include "server/mail/MailCommands.h"

#include "server/ServerContext.h"
#include "server/characters/CharacterStore.h"
#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Reply.h"
#include "server/commands/Request.h"
#include "server/mail/Mailbox.h"
#include "server/storage/Database.h"
#include "server/text/PlainText.h"

namespace kav::server {
namespace {

constexpr uint32_t kMaxUserIdField = 64;
constexpr int kMaxLetterCharacters = 30;
constexpr int kMinSuggestionCharacters = 20;
constexpr int kMaxSuggestionCharacters = 100;
constexpr int kLettersPerMinute = 10;

constexpr int kBusy = 1;       // text 28: try again later (also: writing too fast)
constexpr int kNotAllowed = 2; // text 47

// ---- 61 inbox ----
// Request: string qelId; string token.
// Answer 1061, status 0: char n; n times: string sender's user id ("0": from the game, cannot be
//   answered); string heading ("From" and the sender's name, or the game's subject); string the text; string when (UTC).
// Status 1: the player has no character here.
void inbox(CommandContext& ctx, Request&, Reply& out) {
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, ctx.server.config().serverId);
    if (!player) return out.fail(kBusy);
    std::vector<Letter> letters = lettersFor(db, player->id);
    out.writeChar(int(letters.size()));
    for (const Letter& l : letters) {
        out.writeString(l.senderId);
        out.writeString(l.head);
        out.writeString(l.body);
        out.writeString(l.tail);
    }
    tx.commit();
}

// ---- 60 leave a letter ----
// Request: string qelId; string token; string user id of the player written to; string text.
// Answer 1060, status 0: nothing more. Status 1: writing too fast, or no character to write from.
// Status 2: no such player here, oneself, or a text that is empty, too long or not plain text.
void leaveLetter(CommandContext& ctx, Request& in, Reply& out) {
    std::string targetId = in.readString(kMaxUserIdField);
    std::string text = in.readString();
    if (in.failed()) return;
    const int characters = plainTextCharacters(text);
    if (characters < 1 || characters > kMaxLetterCharacters) return out.fail(kNotAllowed);
    Database& db = ctx.server.db();
    const int serverId = ctx.server.config().serverId;
    const int64_t now = ctx.server.now();
    Transaction tx(db);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, serverId);
    if (!player) return out.fail(kBusy);
    std::optional<CharacterRecord> target = findCharacterByUserId(db, targetId, serverId);
    if (!target || target->id == player->id) return out.fail(kNotAllowed);
    if (lettersFromSince(db, player->id, now - 60) >= kLettersPerMinute) return out.fail(kBusy);
    postMail(db, target->id, player->id, "From " + player->name, text, now);
    tx.commit();
}

// ---- 34 suggestion ----
// Request: string qelId; string token; string text.
// Answer 1034, status 0: nothing more. Status 1: no character here.
// Status 2: fewer than 20 or more than 100 characters, or not plain text.
void suggestion(CommandContext& ctx, Request& in, Reply& out) {
    std::string text = in.readString();
    if (in.failed()) return;
    const int characters = plainTextCharacters(text);
    if (characters < kMinSuggestionCharacters || characters > kMaxSuggestionCharacters) return out.fail(kNotAllowed);
    Database& db = ctx.server.db();
    Transaction tx(db);
    std::optional<CharacterRecord> player = findCharacter(db, ctx.player().accountId, ctx.server.config().serverId);
    if (!player) return out.fail(kBusy);
    addSuggestion(db, player->id, text, ctx.server.now());
    tx.commit();
}

} // namespace

void registerMailCommands(CommandRegistry& registry) {
    registry.add({Endpoint::Game, 61, SessionFields::kSession, "inbox", inbox});
    registry.add({Endpoint::Game, 60, SessionFields::kSession, "leave letter", leaveLetter});
    registry.add({Endpoint::Game, 34, SessionFields::kSession, "suggestion", suggestion});
}

} // namespace kav::server
