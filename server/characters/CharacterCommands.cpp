// Game server commands 120, 121 and 122. They carry "0", "0" before the session strings.
#include "server/characters/CharacterCommands.h"

#include "server/ServerContext.h"
#include "server/characters/CharacterCopies.h"
#include "server/characters/CharacterNames.h"
#include "server/characters/CharacterStore.h"
#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Reply.h"
#include "server/commands/Request.h"
#include "server/storage/Database.h"

namespace kav::server {
namespace {

constexpr int kWrongServer = 1;

// ---- 120 verify ----
// Request: string "0"; string "0"; string qelId; string token; int server id.
// Answer 1120, status 0: char has-character (1 or 0); char VIP level; int support-server port.
// Status 1: the server id is not this server's.
void verify(CommandContext& ctx, Request& in, Reply& out) {
    int serverId = in.readInt();
    if (in.failed()) return;
    if (serverId != ctx.server.config().serverId) return out.fail(kWrongServer);
    Database& db = ctx.server.db();
    ReadTransaction tx(db);
    std::optional<CharacterRecord> character = ctx.server.characters().find(ctx.player().accountId, serverId);
    // The character's record carries its account's VIP level.
    int vip = character ? character->vipLevel : 0;
    if (!character) {
        Statement q = db.query("SELECT vip_level FROM accounts WHERE id = ?1");
        q.bind(1, ctx.player().accountId);
        if (q.step()) vip = int(q.columnInt(0));
    }
    out.writeChar(character ? 1 : 0);
    out.writeChar(vip);
    out.writeInt(ctx.server.supportPort());
}

// ---- 122 random name ----
// Request: string "0"; string "0"; string qelId; string token.
// Answer 1122, status 0: string a name no character of this server has yet.
void randomName(CommandContext& ctx, Request& in, Reply& out) {
    Database& db = ctx.server.db();
    ReadTransaction tx(db);
    for (int attempt = 0; attempt < 40; ++attempt) {
        std::string name = randomCharacterName(attempt >= 10);
        if (!characterNameTaken(db, ctx.server.config().serverId, name)) {
            out.writeString(name);
            return;
        }
    }
    // Every pick was taken: offer one anyway; creation will say whether it is free.
    out.writeString(randomCharacterName(true));
}

// ---- 121 create character ----
// Request: string "0"; string "0"; string qelId; string token; int server id; string name;
//   char sex; int sex (the same value again; 1 or 2).
// Answer 1121, status 0: int support-server port.
// Status 1: the server id is not this server's.
// Status 3: the account already has a character on this server.
// Status 4: the name is taken.
// Status 5: bad name (empty, over eight characters, not UTF-8, control characters).
constexpr int kAlreadyHasCharacter = 3;
constexpr int kNameTaken = 4;
constexpr int kBadName = 5;

void createCharacterCommand(CommandContext& ctx, Request& in, Reply& out) {
    int serverId = in.readInt();
    std::string rawName = in.readString();
    int sex = in.readChar();
    int sexAgain = in.readInt();
    if (in.failed()) return;
    if ((sex != 1 && sex != 2) || sexAgain != sex) return in.reject();
    if (serverId != ctx.server.config().serverId) return out.fail(kWrongServer);
    std::optional<std::string> name = cleanCharacterName(rawName);
    if (!name) return out.fail(kBadName);
    Database& db = ctx.server.db();
    Transaction tx(db);
    if (findCharacter(db, ctx.player().accountId, serverId)) return out.fail(kAlreadyHasCharacter);
    if (characterNameTaken(db, serverId, *name)) return out.fail(kNameTaken);
    if (createCharacter(db, ctx.player().accountId, serverId, *name, sex, ctx.server.now()) == 0)
        return out.fail(kNameTaken);
    out.writeInt(ctx.server.supportPort());
    tx.commit();
}

} // namespace

void registerCharacterCommands(CommandRegistry& registry) {
    registry.add({Endpoint::Game, 120, SessionFields::kRegistration, "verify", verify, Storage::kReadsOnly});
    registry.add({Endpoint::Game, 121, SessionFields::kRegistration, "create character", createCharacterCommand});
    registry.add({Endpoint::Game, 122, SessionFields::kRegistration, "random name", randomName, Storage::kReadsOnly});
}

} // namespace kav::server
