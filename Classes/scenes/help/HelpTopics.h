// Which help texts each help value shows: a run of consecutive language texts whose first is the
// title, and the chat's own five rows of badges.
#pragma once
#include <array>
#include <optional>

#include "data/HelpEnum.h"

struct HelpTopicTexts {
    int first = 0; // the title's text id
    int count = 0; // title and lines
};

// The run of texts of a help value; nothing for the chat's value and for unknown values.
std::optional<HelpTopicTexts> HelpTopicFor(HelpEnum topic);
// The chat's rows: the days of play each badge "qian00<k>.png" (k = 1..5) needs, put into text 423.
inline constexpr std::array<int, 5> kChatBadgeDays = {4, 10, 20, 100, 200};
// The text the chat's rows fill with those days.
inline constexpr int kChatBadgeText = 423;
