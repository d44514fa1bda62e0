// Answers cut short. A screen reads the fields of an answer first and acts on them only when
// every read stayed inside the bytes that arrived: an answer whose reads ran past its end is a
// failed answer, shown as a lost one (the network-failure box), and nothing of it is stored or
// shown. Every answer handler goes through one of the two helpers below before it acts.
#pragma once
#include "hexrig/protocol/RecvPackage.h"

#include <optional>
#include <utility>

class BaseLayer;

// True when a read of `package`'s body went past its end; the failure box is then shown on
// `screen` (may be null: nothing shown) and the caller stores and shows nothing from the answer.
bool AnswerCutShort(RecvPackage* package, BaseLayer* screen);

// Reads the body with `read(ReadBuffer&)` and hands back its record; nothing (and the failure box
// on `screen`) when the body was cut short.
template <class Read>
auto ReadAnswer(RecvPackage* package, BaseLayer* screen, Read read)
    -> std::optional<decltype(read(*package->GetBuffer()))> {
    auto answer = read(*package->GetBuffer());
    if (AnswerCutShort(package, screen)) return std::nullopt;
    return std::optional<decltype(answer)>(std::move(answer));
}
