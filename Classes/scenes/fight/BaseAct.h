// One fight message as an action of a fighter: started by the fighter's queue, over once the
// fighter reaches the impact of what it plays.
#pragma once
#include "data/FightData.h"
#include "stage/base/Ref.h"

#include <memory>

class IFighter;

class BaseAct : public stage::Ref {
public:
    // Takes ownership of `msg` (may be null: the action is then over at once when started).
    BaseAct(msgObject* msg, IFighter* fighter);
    ~BaseAct() override;

    // True once the impact has come.
    virtual bool over();
    // Has the fighter play the message, calling Callback at the impact.
    virtual void action();
    // The impact: the action is over.
    virtual void Callback();

    msgObject* getMsg() const { return msg.get(); }
    IFighter* getFighter() const { return fighter; }

private:
    bool isOver = false;
    std::unique_ptr<msgObject> msg;
    IFighter* fighter; // not owned
};
