// Header checks, session checks and error answers for every command.
#include "server/commands/Dispatcher.h"

#include "hexrig/protocol/RecvPackage.h"
#include "server/ServerContext.h"
#include "server/accounts/SessionCache.h"
#include "server/commands/CommandContext.h"
#include "server/commands/ErrorAnswer.h"
#include "server/commands/Reply.h"
#include "server/commands/Request.h"
#include "server/storage/Database.h"

#include <exception>
#include <new>
#include <optional>
#include <string>

namespace kav::server {
namespace {

// Session strings are short; anything longer is not a session of ours.
constexpr uint32_t kMaxSessionField = 64;

// Reads the fields before the command's own ones and checks the session they name. Returns 0
// when the request may go on, else the error status.
ErrorStatus checkSession(ServerContext& server, SessionFields mode, Request& in, CommandContext& ctx) {
    if (mode == SessionFields::kNone || mode == SessionFields::kRegistration) {
        in.readString(kMaxSessionField);
        in.readString(kMaxSessionField);
        if (mode == SessionFields::kNone) return in.failed() ? kErrorMalformed : ErrorStatus(0);
    }
    std::string userId = in.readString(kMaxSessionField);
    std::string token = in.readString(kMaxSessionField);
    if (in.failed()) return kErrorMalformed;
    std::optional<Session> session = server.sessions().find(token, server.now());
    if (!session) return kErrorSession;
    if (mode == SessionFields::kAnyUserId) {
        ctx.subjectUserId = userId;
    } else if (session->userId != userId) {
        // A token is only good together with the id of the account it was issued to.
        return kErrorSession;
    }
    ctx.session = std::move(session);
    return ErrorStatus(0);
}

} // namespace

std::vector<uint8_t> Dispatcher::dispatch(Endpoint endpoint, const uint8_t* data, size_t size) const {
    if (!data || size < 8 || size > kMaxRequestBytes) return errorAnswer(kErrorMalformed);
    RecvPackage package(data, uint32_t(size), kEndianBig);
    if (package.GetLength() != short(size)) return errorAnswer(kErrorMalformed);
    const CommandSpec* spec = registry_.find(endpoint, package.GetCommand());
    if (!spec) return errorAnswer(kErrorMalformed);

    try {
        Request in(package);
        CommandContext ctx{server_, std::nullopt, {}};
        // The session is checked first, mostly from memory and outside any transaction; a
        // command that only reads then sees its own data in one committed state.
        if (ErrorStatus status = checkSession(server_, spec->session, in, ctx)) return errorAnswer(status);
        std::optional<ReadTransaction> reading;
        if (spec->storage == Storage::kReadsOnly) reading.emplace(server_.db());
        Reply out;
        spec->handler(ctx, in, out);
        if (in.failed()) return errorAnswer(kErrorMalformed);
        if (!out.complete()) {
            server_.log(std::string("answer too long for command ") + spec->name);
            return errorAnswer(kErrorServer);
        }
        return out.finish(answerCommandFor(endpoint, spec->command));
    } catch (const StorageError& e) {
        server_.log(std::string(spec->name) + ": " + e.what());
    } catch (const std::bad_alloc&) {
        server_.log(std::string(spec->name) + ": out of memory");
    } catch (const std::exception& e) {
        server_.log(std::string(spec->name) + ": " + e.what());
    } catch (...) {
        server_.log(std::string(spec->name) + ": unknown failure");
    }
    return errorAnswer(kErrorServer);
}

} // namespace kav::server
