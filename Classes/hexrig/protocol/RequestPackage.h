// Making a request: a packet with its command set and storage for the header and the fields the
// caller is about to append, so that it never grows while the fields are written.
#pragma once
#include "hexrig/protocol/SendPackage.h"

#include <cstddef>
#include <string>

// A request for `command` in the servers' byte order with room for the header and `bodyBytes` of
// fields. It is handed to the transport, which destroys it once sent.
SendPackage* NewRequest(short command, size_t bodyBytes = 0);

// The bytes a string field takes in a packet: its length prefix (1 byte, 3 from 128 bytes on)
// and its text. Null counts as the empty field.
size_t StringFieldBytes(const char* text);
size_t StringFieldBytes(const std::string& text);
