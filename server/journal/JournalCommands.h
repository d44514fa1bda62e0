// Game server commands 42 (the journal) and 43 (replay a journal entry or a hill record).
#pragma once

namespace kav::server {

class CommandRegistry;

void registerJournalCommands(CommandRegistry& registry);

} // namespace kav::server
