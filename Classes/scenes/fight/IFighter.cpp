// The fighter: its queue, the dispatch of messages and the animation chains of every action.
#include "scenes/fight/IFighter.h"

#include "scenes/fight/BaseAct.h"
#include "scenes/fight/BuffersMgr.h"
#include "scenes/fight/Lifebar.h"
#include "shell/App.h"
#include "shell/widgets/AniUtil.h"
#include "shell/widgets/FrameSprite.h"
#include "stage/actions/CompositeActions.h"
#include "stage/actions/InstantActions.h"
#include "stage/actions/IntervalActions.h"
#include "stage/sprite/Sprite.h"
#include "stage/sprite/SpriteFrameCache.h"

#include <string>

namespace {
// Plays a fighter's queued actions as chains of sprite animations. update starts the front action;
// handleMessage stores the caller's callback and picks the method for the message, which prepares
// an animation, sets the moment of its impact and chains the animation to a continuation. Two
// clocks run side by side: the chain on the sprite, which stopAllActions cuts off, and the impact
// timer on the layer, which it leaves alone. The delays, ZOrder and isShunyi are static, so both
// fighters read and change the same values.
constexpr float kDesignWidth = 480;
constexpr stage::Vec2 kHomeLeft{75, 200};
constexpr stage::Vec2 kScreenCentre{240, 400};
constexpr stage::Vec2 kLeftLifebar{82, 727};
constexpr stage::Vec2 kRightLifebar{398, 727};
constexpr float kLifebarWidth = 124;
constexpr int kStartZOrder = 50;
constexpr int kHurtFrames = 8;

void loadSheet(const char* sheet) {
    stage::SpriteFrameCache::instance().addSpriteFramesWithFile(std::string(sheet) + ".plist",
                                                                std::string(sheet) + ".png");
}
} // namespace

// ---- Shared values -----------------------------------------------------------------------------

const float IFighter::kDelayStartValues[12] = {0.1f, 0.15f, 0.2f, 0.5f, 1.0f, 1.1f, 1.3f, 1.8f, 1.9f, 2.0f, 2.5f, 0.8f};
// Working copies of kDelayStartValues in the same order. The first must start exactly equal to its
// table entry, because setJiaSu compares the two to learn whether scaling has been done.
float IFighter::ACTION_DELAY01 = 0.1f;
float IFighter::ACTION_DELAY02 = 0.15f;
float IFighter::ACTION_DELAY03 = 0.2f;
float IFighter::ACTION_DELAY04 = 0.5f;
float IFighter::ACTION_DELAY05 = 1.0f;
float IFighter::ACTION_DELAY06 = 1.1f;
float IFighter::ACTION_DELAY07 = 1.3f;
float IFighter::ACTION_DELAY08 = 1.8f;
float IFighter::ACTION_DELAY09 = 1.9f;
float IFighter::ACTION_DELAY010 = 2.0f;
float IFighter::ACTION_DELAY011 = 2.5f;
float IFighter::ACTION_DELAY012 = 0.8f;
float IFighter::m_jiasu = 1.0f;
int IFighter::ZOrder = kStartZOrder;
bool IFighter::isShunyi = false;

void IFighter::setJiaSu() {
    float* delays[12] = {&ACTION_DELAY01, &ACTION_DELAY02,  &ACTION_DELAY03,  &ACTION_DELAY04,
                         &ACTION_DELAY05, &ACTION_DELAY06,  &ACTION_DELAY07,  &ACTION_DELAY08,
                         &ACTION_DELAY09, &ACTION_DELAY010, &ACTION_DELAY011, &ACTION_DELAY012};
    // At 1.0 the table is copied back. At 0.3 the first call turns 0.1 into 0.03 and 2.0 into 0.6,
    // and later calls change nothing. Once scaled, the delays take a different factor only after a
    // call at 1.0 has restored them.
    if (m_jiasu == 1.0f) {
        for (int i = 0; i < 12; ++i) *delays[i] = kDelayStartValues[i];
    } else if (ACTION_DELAY01 == kDelayStartValues[0]) {
        // Scaled once only: the first delay still at its start value says they are not yet.
        for (int i = 0; i < 12; ++i) *delays[i] *= m_jiasu;
    }
}

// ---- Life --------------------------------------------------------------------------------------

IFighter::IFighter(int id, int life, int slot, bool isLeft, stage::Node* layer)
    : layer(layer), isLeft(isLeft), id(id), life(life), slot(slot) {
    setJiaSu();
    const WeaponArt& hands = WeaponArtFor(0);
    // The stand frame is looked up by name in the frame cache, so its sheet has to be loaded
    // first.
    loadSheet(hands.teleportSheet);
    stage::Sprite* made = frameSpriteOrNull(hands.standFrame);
    // Without its pictures the fighter still plays (and times) every action on an empty sprite.
    if (!made) made = stage::Sprite::create();
    sprite = made;
    // The anchor is the bottom corner on the fighter's own outer side. Together with sidePoint
    // this makes the two places mirror images: x 75 is the left edge of one sprite, x 405 the
    // right edge of the other.
    sprite->setAnchorPoint(isLeft ? stage::Vec2(0, 0) : stage::Vec2(1, 0));
    sprite->setFlipX(!isLeft);
    sprite->setPosition(home());
    spriteSize = sprite->contentSize();
    if (layer) layer->addChild(sprite.get(), ZOrder);
    buffers = std::make_unique<BuffersMgr>(layer);
    lifebar = stage::makeRef<Lifebar>(layer, life, kLifebarWidth, isLeft ? kLeftLifebar : kRightLifebar);
}

IFighter::~IFighter() {
    // The sprite was added to the layer and is not removed here. Stopping its actions keeps a
    // pending continuation from calling into a fighter that is gone.
    sprite->stopAllActions();
    // The life bar, then the effect set (which hides its effects on the layer as it goes).
    lifebar = stage::RefPtr<Lifebar>();
    buffers.reset();
    // The statics outlive the fighter, so they go back to their start values for the next fight.
    ZOrder = kStartZOrder;
    isShunyi = false;
}

// ---- Queue -------------------------------------------------------------------------------------

void IFighter::addActionMsg(BaseAct* act) {
    // The queue keeps the bare pointer, so the action must stay alive until update has dropped it.
    if (!act || act->over()) return;
    queue.push_back(act);
}

// Meant for a moment when no action is running: clearing started makes the next update call
// action() on the front entry again.
void IFighter::triggStartMsg() {
    started = false;
    finished = false;
}

void IFighter::update(float dt) {
    if (!queue.empty()) {
        BaseAct* front = queue.front();
        if (!started) {
            started = true;
            front->action();
        }
        // Asked in the same call that started the action, so one that is over at once leaves
        // without costing another frame. At most one action is dropped per call; the next starts
        // on the following update.
        if (front->over()) {
            queue.pop_front();
            started = false;
        }
    }
    // Outside the block above, so a queue that was empty from the start also counts as finished.
    // Only triggStartMsg clears the flag again.
    if (queue.empty()) finished = true;
}

// ---- Dispatch ----------------------------------------------------------------------------------

void IFighter::handleMessage(msgObject* msg, stage::Ref* target, stage::CallHandler selector) {
    // Stored before anything is played, because the impacts below call this member or a copy of
    // it.
    callback = stage::TargetHandler<stage::CallHandler>(target, selector);
    if (!msg) {
        impactNow();
        return;
    }
    App::appLog("%d-------", msg->kind);
    switch (msg->kind) {
    case kTageventComAtk:
    case kTageventSkillAtk:
    case kTageventWeaponAtk:
        // A weapon in hand is thrown away before any attack, even another weapon attack. The
        // message waits in savedMsg and comes back through this method once the throw has ended,
        // this time with empty hands.
        if (heldWeapon != 0) {
            savedMsg = msg;
            throwWeaponAction(msg, target, selector);
            return;
        }
        // The counter is shared and only grows during a fight, so the latest attacker is drawn in
        // front: the first attack gets 51, the next 52, whoever makes it.
        ++ZOrder;
        sprite->setZOrder(ZOrder);
        if (msg->kind == kTageventComAtk)
            atkComAction(msg, target, selector);
        else if (msg->kind == kTageventSkillAtk)
            atkSkillAction(msg, target, selector);
        else
            atkWeaponAction(msg, target, selector);
        return;
    case kTageventHurt:
    case kTageventCritHurt:
        // Placed from the sprite's position before the hurt animation moves it.
        showBesideSprite(msg->kind == kTageventHurt ? kBufferHurtNumber : kBufferCritNumber, msg->value);
        hurtComAction(msg, target, selector);
        return;
    case kTageventDodge: dodgeAction(msg, target, selector); return;
    case kTageventRevive: reviveAction(msg, target, selector); return;
    case kTageventDeath: deathAction(msg, target, selector); return;
    case kTageventNone:
        // Nothing to play: the action is over at once so the fight goes on.
        impactNow();
        return;
    default:
        App::appLog("kTageventInvalid");
        impactNow();
        return;
    }
}

// ---- Attacks -----------------------------------------------------------------------------------

void IFighter::atkComAction(msgObject* msg, stage::Ref*, stage::CallHandler) {
    sprite->stopAllActions();
    // Read by the next hurtComAction of either fighter, which then puts its impact at 2.0 s
    // instead of 1.3 s at normal speed.
    isShunyi = true;
    if (msg->value == 2) buffers->active(kBufferComAtk, kScreenCentre, msg->value);
    teleport(WeaponArtFor(0), &IFighter::atkComActionStep);
}

// Runs twice per attack, told apart by stepCounter. After the teleport it punches and chains
// itself; after the punch it resets the counter and teleports back, which ends in standCallback.
void IFighter::atkComActionStep() {
    sprite->stopAllActions();
    if (stepCounter == 0) {
        stepCounter = 1;
        stage::FiniteTimeAction* punch = prepare(kPunchArt, ACTION_DELAY02);
        impactAfter(ACTION_DELAY04);
        chain(punch, &IFighter::atkComActionStep);
    } else {
        stepCounter = 0;
        teleportBack(WeaponArtFor(0), kHomeLeft);
    }
}

void IFighter::atkSkillAction(msgObject* msg, stage::Ref*, stage::CallHandler) {
    sprite->stopAllActions();
    // This skill alone begins with a teleport and goes on in atkSkillActionStep; the others strike
    // straight away.
    if (msg->value == kSkill27) {
        isShunyi = true;
        teleport(WeaponArtFor(0), &IFighter::atkSkillActionStep);
        return;
    }
    const SkillArt* art = SkillArtFor(msg->value);
    if (!art) {
        // A skill without pictures plays nothing and is over at once.
        impactNow();
        return;
    }
    buffers->active(static_cast<tagbuffer>(art->effect), kScreenCentre, msg->value);
    // The art holds pointers to the shared delays. Reading through them here picks up the speed in
    // force now.
    stage::FiniteTimeAction* strike = prepare(art->strike, *art->frameDelay);
    impactAfter(*art->impactDelay);
    chain(strike, art->standAfter ? &IFighter::standCallback : nullptr);
}

void IFighter::atkSkillActionStep() {
    sprite->stopAllActions();
    if (stepCounter == 0) {
        stepCounter = 1;
        // The effect starts with the strike, not with the teleport before it, and the impact
        // follows 1.0 s later at normal speed.
        buffers->active(static_cast<tagbuffer>(kSkill27Effect), kScreenCentre, kSkill27);
        stage::FiniteTimeAction* strike = prepare(kSkill27StrikeArt, ACTION_DELAY02);
        impactAfter(ACTION_DELAY05);
        chain(strike, &IFighter::atkSkillActionStep);
    } else {
        stepCounter = 0;
        teleportBack(WeaponArtFor(0), kHomeLeft);
    }
}

void IFighter::atkWeaponAction(msgObject* msg, stage::Ref*, stage::CallHandler) {
    sprite->stopAllActions();
    if (!IsKnownWeapon(msg->value)) {
        // No pictures for this weapon: nothing is taken in hand and the action is over at once.
        impactNow();
        return;
    }
    const WeaponArt& art = WeaponArtFor(WeaponRow(msg->value));
    if (msg->sub == 0) {
        // Set before the teleport because atkWeaponActionStep has no message and finds its
        // pictures through this field. The weapon then stays in hand until the next attack throws
        // it.
        heldWeapon = msg->value;
        isShunyi = true;
        teleport(art, &IFighter::atkWeaponActionStep);
        return;
    }
    // With any other sub the weapon strikes without a teleport and is never taken in hand, so no
    // throw follows.
    stage::FiniteTimeAction* strike = prepare(art.ranged, ACTION_DELAY01);
    impactAfter(ACTION_DELAY04);
    chain(strike, &IFighter::standCallback);
}

void IFighter::atkWeaponActionStep() {
    sprite->stopAllActions();
    const WeaponArt& art = WeaponArtFor(WeaponRow(heldWeapon));
    if (stepCounter == 0) {
        stepCounter = 1;
        stage::FiniteTimeAction* strike = prepare(art.melee, ACTION_DELAY02);
        impactAfter(ACTION_DELAY04);
        chain(strike, &IFighter::atkWeaponActionStep);
    } else {
        stepCounter = 0;
        // The way back starts from the weapon's own return point, where the punch uses the home
        // position.
        teleportBack(art, art.meleeReturn);
    }
}

void IFighter::throwWeaponAction(msgObject*, stage::Ref*, stage::CallHandler) {
    sprite->stopAllActions();
    const WeaponArt& art = WeaponArtFor(WeaponRow(heldWeapon));
    stage::FiniteTimeAction* toss = prepare(art.toss, ACTION_DELAY03);
    // Cleared after the toss pictures are chosen and before the throw ends. Otherwise
    // handleMessage would find the weapon still held and throw it again instead of attacking.
    heldWeapon = 0;
    chain(toss, &IFighter::throwWeaponFinished);
}

// The stand comes first because standCallback stops all the sprite's actions; in the other order
// it would cut off the attack just started.
void IFighter::throwWeaponFinished() {
    standCallback();
    throwWeaponActionStep();
}

void IFighter::throwWeaponActionStep() {
    // Taken out before handleMessage is entered again, so the message is played once.
    msgObject* msg = savedMsg;
    savedMsg = nullptr;
    // The message belongs to the action waiting for it; without that action there is nothing to play.
    if (!msg || !callback.valid()) return;
    handleMessage(msg, callback.target(), callback.handler());
}

// ---- Being hit and the rest ------------------------------------------------------------------

void IFighter::hurtComAction(msgObject* msg, stage::Ref*, stage::CallHandler) {
    sprite->stopAllActions();
    lifebar->setLife(msg->value);
    const WeaponArt& art = WeaponArtFor(WeaponRow(heldWeapon));
    stage::FiniteTimeAction* hurt = prepare({art.hurtSheet, art.hurtPattern, kHurtFrames, kHomeLeft}, ACTION_DELAY01);
    // A hurt answering an attack that teleported over waits for that attack to come back.
    impactAfter(isShunyi ? ACTION_DELAY010 : ACTION_DELAY07);
    // Cleared once read, so one teleport lengthens one hurt only.
    isShunyi = false;
    chain(hurt, &IFighter::standCallback);
}

void IFighter::dodgeAction(msgObject* msg, stage::Ref*, stage::CallHandler) {
    sprite->stopAllActions();
    showBesideSprite(kBufferDodge, msg->value);
    stage::FiniteTimeAction* dodge = prepare(WeaponArtFor(WeaponRow(heldWeapon)).dodge, ACTION_DELAY01);
    impactAfter(ACTION_DELAY010);
    chain(dodge, &IFighter::standCallback);
}

void IFighter::reviveAction(msgObject* msg, stage::Ref*, stage::CallHandler) {
    sprite->stopAllActions();
    // A negative damage heals: a bar at 0/100 goes to 1/100.
    lifebar->setLife(-1);
    showBesideSprite(kBufferRevive, msg->value);
    stage::FiniteTimeAction* revive = prepare(WeaponArtFor(WeaponRow(heldWeapon)).revive, ACTION_DELAY02);
    impactAfter(ACTION_DELAY011);
    chain(revive, &IFighter::standCallback);
}

// No timer is used here, so the callback depends on the sprite's chain running to its end.
// Stopping the sprite's actions before that would drop it.
void IFighter::deathAction(msgObject*, stage::Ref*, stage::CallHandler) {
    sprite->stopAllActions();
    // The fighter stays down: the callback comes at the end of the fall, and no stand pose.
    chain(prepare(kDeathArt, ACTION_DELAY01), &IFighter::impactNow);
}

void IFighter::standCallback() {
    sprite->stopAllActions();
    // A speed factor changed during the action takes effect here, between two animations.
    setJiaSu();
    const WeaponArt& art = WeaponArtFor(WeaponRow(heldWeapon));
    loadSheet(art.teleportSheet);
    sprite->setFrameByName(art.standFrame);
    sprite->setAnchorPoint(isLeft ? stage::Vec2(0, 0) : stage::Vec2(1, 0));
    // Also undoes the turn that teleportBack gave the sprite.
    sprite->setFlipX(!isLeft);
    sprite->setPosition(home());
}

// ---- Helpers -----------------------------------------------------------------------------------

stage::Vec2 IFighter::sidePoint(stage::Vec2 left) const {
    // Mirrors x about the middle of the 480-point width and keeps y: 75 becomes 405.
    return isLeft ? left : stage::Vec2(kDesignWidth - left.x, left.y);
}

stage::Vec2 IFighter::home() const { return sidePoint(kHomeLeft); }

stage::FiniteTimeAction* IFighter::prepare(const FightAnimation& art, float frameDelay) {
    // Art without a sheet gives an empty delay instead of null, so the chain still reaches its
    // continuation. The sprite keeps its picture and place.
    if (!art.sheet) return stage::DelayTime::create(0);
    auto* animation = static_cast<stage::FiniteTimeAction*>(
        AniUtil::animation2Plist(art.sheet, art.sheet, art.pattern, art.frames + 1, 1, frameDelay, false));
    // Comes after the animation is made, since that loads the sheet holding this frame. Showing
    // frame 1 now keeps the old picture from appearing at the new position.
    sprite->setFrameByName(frameNameWithNumber(art.pattern, 1));
    sprite->setPosition(sidePoint(art.position));
    return animation;
}

void IFighter::chain(stage::FiniteTimeAction* animation, void (IFighter::*next)()) {
    if (!next) {
        sprite->runAction(animation);
        return;
    }
    // The continuation is part of the sprite's own action, so stopAllActions cancels it along with
    // the animation.
    sprite->runAction(stage::Sequence::create({animation, stage::CallFunc::create(this, stage::callHandler(next))}));
}

void IFighter::impactAfter(float seconds) {
    if (!layer) return;
    // The timer lives on the layer, not on the sprite, so stopping the sprite's actions keeps it.
    stage::Node* timer = stage::Node::create();
    timer->setTag(kImpactTimerTag);
    layer->addChild(timer);
    // Copied by value, because the next message may overwrite the member before the timer fires.
    stage::TargetHandler<stage::CallHandler> pending = callback;
    timer->runAction(stage::Sequence::create(
        {stage::DelayTime::create(seconds), stage::CallFunc::create([pending] { pending(); })}));
}

// Calls a copy, so a handler that leads to a new message can replace the member during the call.
void IFighter::impactNow() {
    stage::TargetHandler<stage::CallHandler> pending = callback;
    pending();
}

void IFighter::showBesideSprite(int tag, int value) {
    const stage::Vec2 p = sprite->position();
    // 35 points towards the opponent and 120 up: from home that is (110, 320) on the left and
    // (370, 320) on the right.
    buffers->active(static_cast<tagbuffer>(tag), stage::Vec2(isLeft ? p.x + 35 : p.x - 35, p.y + 120), value);
}

void IFighter::teleport(const WeaponArt& art, void (IFighter::*next)()) {
    chain(prepare({art.teleportSheet, art.teleportPattern, kTeleportFrames, kHomeLeft}, ACTION_DELAY03), next);
}

void IFighter::teleportBack(const WeaponArt& art, stage::Vec2 leftPosition) {
    stage::FiniteTimeAction* jump =
        prepare({art.teleportSheet, art.teleportPattern, kTeleportFrames, leftPosition}, ACTION_DELAY03);
    // Facing home on the way back: the left fighter turns round, the right one looks left again.
    sprite->setFlipX(isLeft);
    chain(jump, &IFighter::standCallback);
}
