// Fight actions.
#include "scenes/fight/BaseAct.h"

#include "scenes/fight/IFighter.h"

// Hands one message to its fighter and is over when the fighter calls back, or immediately if
// either is missing.
BaseAct::BaseAct(msgObject* msg, IFighter* fighter) : msg(msg), fighter(fighter) {}

BaseAct::~BaseAct() = default;

bool BaseAct::over() { return isOver; }

void BaseAct::action() {
    if (!fighter || !msg) {
        Callback();
        return;
    }
    fighter->handleMessage(msg.get(), this, stage::callHandler(&BaseAct::Callback));
}

void BaseAct::Callback() { isOver = true; }
