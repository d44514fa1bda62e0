// The command table.
#include "server/commands/CommandRegistry.h"

#include <stdexcept>

namespace kav::server {

void CommandRegistry::add(const CommandSpec& spec) {
    // The answer number goes out as a signed 16-bit value, so a game command can be at most 31767
    // (31767 + 1000 = 32767) and an account command at most 32766. Command 0 is what error answers
    // carry.
    if (spec.command <= 0 || answerCommandFor(spec.endpoint, spec.command) > 32767 || !spec.handler)
        throw std::logic_error(std::string("bad command registration: ") + spec.name);
    if (!commands_.emplace(keyOf(spec.endpoint, spec.command), spec).second)
        throw std::logic_error(std::string("command registered twice: ") + spec.name);
}

const CommandSpec* CommandRegistry::find(Endpoint endpoint, int command) const {
    auto it = commands_.find(keyOf(endpoint, command));
    return it == commands_.end() ? nullptr : &it->second;
}

} // namespace kav::server
