// Mentor and students: the list (18), expelling a student (4), collecting the experience the
// students earned (5) and leaving the mentor by a fight (113).
#pragma once

namespace kav::server {

class CommandRegistry;

void registerMentorCommands(CommandRegistry& registry);

} // namespace kav::server
