// A fighter of the fight scene: its sprite, life bar and effect set, and the queue of actions it
// plays one after another. Each action is a short chain of sheet animations (teleport, strike,
// teleport back, stand); at a fixed moment, the impact, the action is declared over so that the
// scene can go on while the last animation still runs. Every timing comes from twelve shared
// delays that the speed switch scales.
#pragma once
#include "data/FightData.h"
#include "scenes/fight/FighterArt.h"
#include "stage/base/Ref.h"
#include "stage/base/Types.h"
#include "stage/sprite/Sprite.h"

#include <deque>
#include <memory>

namespace stage {
class FiniteTimeAction;
}

class BaseAct;
class BuffersMgr;
class Lifebar;

// The tag of the blank nodes that time the impacts on the fight scene.
constexpr int kImpactTimerTag = 7001;

class IFighter : public stage::Ref {
public:
    // Builds the fighter on `layer`: id 0 left, 1 right; `life` is its full life; `slot` is kept only.
    IFighter(int id, int life, int slot, bool isLeft, stage::Node* layer);
    ~IFighter() override;

    // Appends `act` to the queue; null or finished actions are ignored. The queue does not own it.
    void addActionMsg(BaseAct* act);
    // The scene gave new actions: the fighter is no longer idle.
    void triggStartMsg();
    // True when the queue was found empty.
    bool finishAction() const { return finished; }
    // The per-frame step: starts the front action, drops it once over, notices an empty queue.
    virtual void update(float dt);
    // Plays one message; `selector` is called on `target` at its impact.
    virtual void handleMessage(msgObject* msg, stage::Ref* target, stage::CallHandler selector);

    // ---- Actions (each plays one message) ------------------------------------------------------
    void atkComAction(msgObject* msg, stage::Ref* target, stage::CallHandler selector);
    void atkSkillAction(msgObject* msg, stage::Ref* target, stage::CallHandler selector);
    void atkWeaponAction(msgObject* msg, stage::Ref* target, stage::CallHandler selector);
    void throwWeaponAction(msgObject* msg, stage::Ref* target, stage::CallHandler selector);
    void hurtComAction(msgObject* msg, stage::Ref* target, stage::CallHandler selector);
    void dodgeAction(msgObject* msg, stage::Ref* target, stage::CallHandler selector);
    void reviveAction(msgObject* msg, stage::Ref* target, stage::CallHandler selector);
    void deathAction(msgObject* msg, stage::Ref* target, stage::CallHandler selector);

    // ---- Continuations, run when an animation ends ---------------------------------------------
    void atkComActionStep();
    void atkSkillActionStep();
    void atkWeaponActionStep();
    void throwWeaponActionStep();
    void standCallback();

    // Applies the speed factor to the twelve delays (scaling them once, or restoring them at 1.0).
    static void setJiaSu();

    // ---- Inspection ----------------------------------------------------------------------------
    stage::Sprite* getSprite() const { return sprite.get(); }
    Lifebar* getLifebar() const { return lifebar.get(); }
    BuffersMgr* getBuffers() const { return buffers.get(); }
    int getHeldWeapon() const { return heldWeapon; }
    int getId() const { return id; }
    bool getIsLeft() const { return isLeft; }
    size_t queueSize() const { return queue.size(); }
    // Where the left fighter's point `left` lies for this fighter (the right one mirrors x).
    stage::Vec2 sidePoint(stage::Vec2 left) const;
    // The fighter's home position.
    stage::Vec2 home() const;

    // ---- Shared values ------------------------------------------------------------------------
    static float ACTION_DELAY01;  // seconds per frame: hurt, dodge, death, ranged strike, skills 6 and 10
    static float ACTION_DELAY02;  // seconds per frame: punch, melee strike, play dead, skills 7, 8, 9, 27, 28
    static float ACTION_DELAY03;  // seconds per frame: teleports and throws
    static float ACTION_DELAY04;  // impact: punch, melee and ranged weapon strikes
    static float ACTION_DELAY05;  // impact: skills 9, 27 and 28
    static float ACTION_DELAY06;  // impact: skill 10
    static float ACTION_DELAY07;  // impact: a hurt that no teleport preceded
    static float ACTION_DELAY08;  // impact: skill 6
    static float ACTION_DELAY09;  // impact: skill 7
    static float ACTION_DELAY010; // impact: a hurt after a teleport; a dodge
    static float ACTION_DELAY011; // impact: play dead
    static float ACTION_DELAY012; // impact: skill 8
    static float m_jiasu;         // speed factor: 1.0 normal, 0.3 fast
    static int ZOrder;            // z order of the next attacking sprite
    static bool isShunyi;         // an attack that began with a teleport is under way
    // The start values of the twelve delays, in the order above.
    static const float kDelayStartValues[12];

private:
    // Stops the sprite's actions, loads the animation's sheet, shows its first frame at its
    // position (mirrored for the right fighter) and returns the action that plays it.
    stage::FiniteTimeAction* prepare(const FightAnimation& art, float frameDelay);
    // Runs `animation` on the sprite, then `next` (a member continuation; may be null).
    void chain(stage::FiniteTimeAction* animation, void (IFighter::*next)());
    // The impact after `seconds`: a blank node on the layer calls the current callback.
    void impactAfter(float seconds);
    // Calls the current callback now (actions with nothing to play, and the death).
    void impactNow();
    // Shows effect `tag` beside the sprite, where hurt numbers appear.
    void showBesideSprite(int tag, int value);
    // Teleports at home with the pictures of `art`, then runs `next`.
    void teleport(const WeaponArt& art, void (IFighter::*next)());
    // Teleports back to `leftPosition` facing home, then stands.
    void teleportBack(const WeaponArt& art, stage::Vec2 leftPosition);
    // The end of a throw: stand, then play the attack that waited for it.
    void throwWeaponFinished();

    stage::Node* layer;
    stage::RefPtr<stage::Sprite> sprite;
    stage::Size spriteSize;
    stage::RefPtr<Lifebar> lifebar;
    std::unique_ptr<BuffersMgr> buffers;
    bool started = false;
    bool finished = false;
    std::deque<BaseAct*> queue;
    int stepCounter = 0;
    msgObject* savedMsg = nullptr; // not owned (the action owns its message)
    stage::TargetHandler<stage::CallHandler> callback;
    int heldWeapon = 0;
    bool isLeft;
    int id;
    // Full life and place as the fighter was made; nothing reads them yet.
    [[maybe_unused]] int life;
    [[maybe_unused]] int slot;
};
