// The conventions of the three servers: the game and support addresses built from the chosen
// server, the check a server entry must pass before it is used in an address, the answer command
// numbering and the session fields that begin requests.
#pragma once
#include "hexrig/protocol/WriteBuffer.h"

#include <cstddef>
#include <string>

// An answer's command is the request's plus this on the account server...
constexpr short kAccountAnswerOffset = 1;
// ...and plus this on the game and support servers.
constexpr short kGameAnswerOffset = 1000;
// Any server may answer with this command: an error answer.
constexpr short kErrorAnswerCommand = 0;

// "http://" + serverIP + ":" + serverPost + the game server's path.
std::string GameServerURL();
// "http://" + serverIP + ":" + chatServerPost + the support server's path.
std::string SupportServerURL();

// True when `host` is a plain host name or IPv4 literal (letters, digits, '.', '-') or a bracketed
// IPv6 literal, and `port` is a decimal number 1 .. 65535; anything else would change the address.
bool IsAcceptableServerAddress(const std::string& host, const std::string& port);
// True when `port` is a decimal number 1 .. 65535.
bool IsAcceptablePort(const std::string& port);

// Appends the session strings UserInfo::qelId and UserInfo::token.
void WriteSessionFields(WriteBuffer* buffer);
// The bytes WriteSessionFields appends.
size_t SessionFieldsBytes();
// Appends the two strings "0" and "0" that stand for the session before login.
void WriteNoSessionFields(WriteBuffer* buffer);
// The bytes WriteNoSessionFields appends.
constexpr size_t kNoSessionFieldsBytes = 4;
