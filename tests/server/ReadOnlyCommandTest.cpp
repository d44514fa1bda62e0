// Commands registered as only reading run in one read transaction from the session check on: a
// handler of theirs that writes after all is answered with an error and changes nothing, however
// it tries, while the same write from a command registered as writing goes through.
#include "hexrig/protocol/RecvPackage.h"
#include "hexrig/protocol/SendPackage.h"
#include "server/ServerContext.h"
#include "server/commands/CommandContext.h"
#include "server/commands/CommandRegistry.h"
#include "server/commands/Dispatcher.h"
#include "server/hub/HubNews.h"
#include "server/storage/Database.h"

#include "../support/TempFolder.h"

#include <gtest/gtest.h>

namespace kav::server::testing {
namespace {

void postInItsOwnTransaction(CommandContext& ctx, Request&, Reply&) {
    Database& db = ctx.server.db();
    Transaction tx(db);
    postNotice(db, 0, "posted", ctx.server.now());
    tx.commit();
}

void postInAReadTransaction(CommandContext& ctx, Request&, Reply&) {
    Database& db = ctx.server.db();
    ReadTransaction tx(db);
    postNotice(db, 0, "posted", ctx.server.now());
}

int64_t notices(Database& db) {
    ReadTransaction tx(db);
    Statement q = db.query("SELECT count(*) FROM notices");
    return q.step() ? q.columnInt(0) : -1;
}

TEST(ReadOnlyCommand, AWriteFromAReadingCommandIsAnErrorAndChangesNothing) {
    TempFolder folder;
    ServerConfig config;
    config.dataDir = folder.path();
    config.log = [](std::string_view) {};
    ServerContext server(config);
    CommandRegistry registry;
    registry.add({Endpoint::Game, 901, SessionFields::kNone, "write", postInItsOwnTransaction});
    registry.add({Endpoint::Game, 902, SessionFields::kNone, "reads, then a write transaction", postInItsOwnTransaction,
                  Storage::kReadsOnly});
    registry.add({Endpoint::Game, 903, SessionFields::kNone, "reads, then a write", postInAReadTransaction,
                  Storage::kReadsOnly});
    Dispatcher dispatcher(server, registry);
    struct Case {
        int command;
        int answer; // 0: the error answer
        int64_t noticesAdded;
    } cases[] = {{902, 0, 0}, {903, 0, 0}, {901, 1901, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const int64_t before = notices(server.db());
        SendPackage request(32, kEndianBig);
        request.SetCommand(short(c.command));
        request.GetBuffer()->Write("0");
        request.GetBuffer()->Write("0");
        std::vector<uint8_t> answer = dispatcher.dispatch(Endpoint::Game, request.GetData(), request.GetDataSize());
        RecvPackage got(answer.data(), uint32_t(answer.size()), kEndianBig);
        EXPECT_EQ(got.GetCommand(), c.answer);
        EXPECT_EQ(notices(server.db()), before + c.noticesAdded);
    }
}

} // namespace
} // namespace kav::server::testing
