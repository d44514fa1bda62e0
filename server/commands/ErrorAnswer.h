// Error answers: command 0 with a status and no body. The client shows a message box for statuses
// 0 to 4 and then returns to its login screen.
#pragma once
#include <cstdint>
#include <vector>

namespace kav::server {

enum ErrorStatus : short {
    kErrorMalformed = 1, // short or malformed packet, unknown command, a field that does not decode
    kErrorSession = 2,   // unknown or stale session: log in again
    kErrorServer = 3,    // the server failed (storage, an answer too long)
    kErrorRefused = 4,   // the player may not do this (rights checked on the server)
};

// The 8 bytes of an error answer.
std::vector<uint8_t> errorAnswer(ErrorStatus status);

} // namespace kav::server
