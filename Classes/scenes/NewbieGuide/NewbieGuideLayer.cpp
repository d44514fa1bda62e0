// The guide layer: its dark overlay with the hole, the waving hand, and the touch that acts as
// the button beneath.
#include "scenes/NewbieGuide/NewbieGuideLayer.h"

#include "data/GameData.h"
#include "scenes/NewbieGuide/DialogueLayer.h"
#include "shell/widgets/FrameSprite.h"
#include "stage/actions/CompositeActions.h"
#include "stage/actions/IntervalActions.h"
#include "stage/draw/ClippingNode.h"
#include "stage/draw/DrawNode.h"
#include "stage/node/Director.h"
#include "stage/sprite/Sprite.h"

namespace {
// Points a new player at one button, or opens a story dialogue, from a layer laid over the screen.
// The settings must be given before the layer is added, because onEnter acts on them: a dialogue
// number schedules the opening, otherwise the hand and the dark overlay with its hole are built. A
// touch inside the rectangle calls the screen's handler, and the layer leaves when that touch ends
// or is cancelled. m_dialogueOpened and m_used keep the opening and the handler call from
// happening twice.
constexpr uint8_t kOverlayOpacity = 90;
constexpr float kHandSwing = 10; // points the hand moves right and back
constexpr float kHandSwingSeconds = 0.2f;
constexpr int kHandZ = 3;
} // namespace

int NewbieGuideLayer::newGuideStep = 0;

NewbieGuideLayer* NewbieGuideLayer::create() { return stage::createObject<NewbieGuideLayer>(); }

bool NewbieGuideLayer::init() {
    if (!BaseLayer::init()) return false;
    // Counted at creation, so a layer that is made but not added to a screen still moves the guide
    // on.
    ++newGuideStep;
    setTouchEnabled(true);
    return true;
}

void NewbieGuideLayer::setNewbieGuideLayer(stage::Rect highlight, bool handFlipped, int dialogue, stage::Node* target,
                                           stage::MenuHandler selector, int guideTag) {
    m_highlight = highlight;
    m_handFlipped = handFlipped;
    m_dialogue = dialogue;
    m_call = stage::TargetHandler<stage::MenuHandler>(target, selector);
    m_guideTag = guideTag;
}

void NewbieGuideLayer::onEnter() {
    BaseLayer::onEnter();
    if (m_dialogue != 0) {
        if (!m_dialogueOpened) scheduleOnce(stage::timerHandler(&NewbieGuideLayer::openDialogue), 0);
        return;
    }
    loadGameResource();
}

void NewbieGuideLayer::openDialogue(float) {
    if (m_dialogueOpened) return;
    m_dialogueOpened = true;
    // The dialogue is added to the parent and not to this layer, which removes itself below and
    // would take a child with it.
    stage::Node* screen = parent();
    if (!screen) return;
    DialogueLayer* dialogue = DialogueLayer::create();
    if (dialogue) {
        dialogue->setDialogueStep(m_dialogue);
        screen->addChild(dialogue, kDialogueZ);
    }
    // Kept to the end of the frame: the scheduler is still running this timer.
    retain();
    autorelease();
    removeFromParent(true);
}

void NewbieGuideLayer::loadGameResource() {
    if (m_dialogue != 0) return;
    // Entering the stage again while the overlay stands must not build a second hand and overlay.
    if (m_overlay) return;

    const stage::Vec2 centre(m_highlight.midX(), m_highlight.midY());
    if (stage::Sprite* hand = frameSpriteOrNull("shouzhi.png")) {
        hand->setFlipX(m_handFlipped);
        // The anchor puts a side edge of the picture on the rectangle's centre. Unflipped it is
        // the left edge, so the hand lies to the right of the centre; flipped it is the right
        // edge, so it lies to the left.
        hand->setAnchorPoint(m_handFlipped ? stage::Vec2(1, 0.5f) : stage::Vec2(0, 0.5f));
        hand->setPosition(centre);
        // The two moves cancel out (+10, then -10), so the endless swing never drifts away from
        // the button.
        hand->runAction(stage::RepeatForever::create(
            stage::Sequence::create({stage::MoveBy::create(kHandSwingSeconds, {kHandSwing, 0}),
                                     stage::MoveBy::create(kHandSwingSeconds, {-kHandSwing, 0})})));
        addChild(hand, kHandZ);
    }

    const stage::Size win = stage::Director::instance().winSize();
    stage::DrawNode* stencil = stage::DrawNode::create();
    const stage::Vec2 corners[4] = {{m_highlight.minX(), m_highlight.minY()},
                                    {m_highlight.maxX(), m_highlight.minY()},
                                    {m_highlight.maxX(), m_highlight.maxY()},
                                    {m_highlight.minX(), m_highlight.maxY()}};
    const stage::Color4F white{1, 1, 1, 1};
    stencil->drawPolygon(corners, 4, white, 1, white);
    stage::ClippingNode* clipper = stage::ClippingNode::create(stencil);
    clipper->setTag(kOverlayTag);
    clipper->setContentSize({480, 800});
    // With a zero anchor at the origin, the clipper's space matches the layer's, and the
    // rectangle's coordinates serve unchanged for both stencil and hole node.
    clipper->setAnchorPoint({0, 0});
    clipper->setPosition(0, 0);
    // Inverted, the clipper draws its content outside the stencil, which leaves the rectangle
    // clear; without this only the rectangle would be darkened.
    clipper->setInverted(true);
    stage::ColorLayer* dark = stage::ColorLayer::create({0, 0, 0, kOverlayOpacity}, win.width, win.height);
    clipper->addChild(dark);
    stage::Node* hole = stage::Node::create();
    hole->setAnchorPoint({0, 0});
    hole->setPosition(m_highlight.origin);
    hole->setContentSize(m_highlight.size);
    clipper->addChild(hole, 0, kHoleTag);
    addChild(clipper);
    m_overlay = clipper;

    setTag(m_guideTag);
}

bool NewbieGuideLayer::onTouchBegan(stage::Touch* touch) {
    if (m_dialogue != 0 || m_used) return false;
    // Touches outside the rectangle are swallowed only while the overlay stands. Without one, a
    // touch anywhere goes on to the handler.
    if (!m_highlight.contains(touch->location) && m_overlay) return true;

    // The handler may rebuild or replace the screen this layer lies on: both stay alive for the
    // call, and afterwards this layer only removes itself if it is still on a screen.
    stage::RefPtr<NewbieGuideLayer> self(this);
    stage::RefPtr<stage::Ref> target(m_call.target());
    // The handler is copied out, and the member cleared and m_used set, before the call. A touch
    // that arrives while the handler runs therefore cannot call it again.
    const stage::TargetHandler<stage::MenuHandler> call = m_call;
    m_call.reset();
    m_used = true;
    call(static_cast<stage::Ref*>(this));
    if (m_overlay) {
        removeChild(m_overlay, true);
        m_overlay = nullptr;
    }
    // The layer leaves when the touch ends: still registered now, it keeps the touch from the
    // button beneath, which would otherwise act a second time.
    setVisible(false);
    return true;
}

void NewbieGuideLayer::onTouchEnded(stage::Touch*) { leaveAfterUse(); }

void NewbieGuideLayer::onTouchCancelled(stage::Touch*) { leaveAfterUse(); }

// Touches that began outside the rectangle also end here, so an unused layer has to stay. The
// parent is null when the handler has already taken the layer off its screen.
void NewbieGuideLayer::leaveAfterUse() {
    if (!m_used || !parent()) return;
    retain();
    autorelease();
    removeFromParent(true);
}

bool NewbieGuideRunning() { return Singleton<GameData>::getInstance()->isNewbie; }

NewbieGuideLayer* AddNewbieGuideLayer(stage::Node* screen, stage::Rect highlight, bool handFlipped, int dialogue,
                                      stage::Node* target, stage::MenuHandler selector, int guideTag, int z) {
    // Checked before creation, because creating a layer advances newGuideStep; a call without a
    // screen leaves the count alone.
    if (!screen) return nullptr;
    NewbieGuideLayer* guide = NewbieGuideLayer::create();
    if (!guide) return nullptr;
    guide->setNewbieGuideLayer(highlight, handFlipped, dialogue, target, selector, guideTag);
    screen->addChild(guide, z);
    return guide;
}

// `dialogue` must not be 0, which would make an ordinary highlight layer with an empty rectangle
// and no handler.
NewbieGuideLayer* AddNewbieGuideDialogue(stage::Node* screen, int dialogue) {
    return AddNewbieGuideLayer(screen, stage::Rect(0, 0, 0, 0), false, dialogue, nullptr, nullptr, 0);
}
