// The `kav server` face: the stand-in servers alone, for several clients at once.
#pragma once

namespace kav::server {

// Runs `kav server [--data DIR] [--host 127.0.0.1] [--account-port N] [--game-port N]
// [--support-port N] [--newest-version N]`. argv[0] is the face's own name; options follow.
// Prints the account URL as the first line of standard output, then serves until SIGINT or
// SIGTERM. Returns the process exit code (0 after a clean stop, 1 when the servers cannot start,
// 2 for bad options). Call it before the process starts other threads: it blocks SIGINT and
// SIGTERM in the calling thread so that the server threads inherit the mask.
int runServerCommand(int argc, char** argv);

} // namespace kav::server
