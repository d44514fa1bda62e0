// The built-in fight of the newbie guide, kept as the very bytes a fight answer would carry.
#pragma once
#include <span>

// The guide fight's script (big-endian, 248 bytes); decoded by GameData::getGuideFightData.
std::span<const unsigned char> GuideFightScriptBytes();
