// The newbie guide: one global step counter and the guide layers that screens lay over themselves
// at given steps. A guide layer either opens a story dialogue, or darkens the screen except one
// rectangle, waves a hand at it and lets only a touch inside it through, which it turns into the
// call of the screen's own handler with the guide layer as the sender (its tag is the button's).
//
// Touches (priority -128, swallowed), by the layer's kind:
//   dialogue layer                      every touch: not taken (the dialogue screen takes them)
//   highlight, touch outside            taken, nothing happens (the screen below is blocked)
//   highlight, touch inside             taken; the handler runs once; the layer hides and leaves
//                                       its screen when the touch ends
#pragma once
#include "shell/layers/BaseLayer.h"
#include "stage/base/Types.h"

class NewbieGuideLayer : public BaseLayer {
public:
    // The clipping node that darkens everything but the highlight.
    static constexpr int kOverlayTag = 1101;
    // An empty node over the highlight, so that the tree shows where the hole is.
    static constexpr int kHoleTag = 1102;
    // Where screens add guide layers, and where a dialogue screen goes.
    static constexpr int kGuideZ = 3;
    static constexpr int kDialogueZ = 6;

    // The step reached so far: 0 at program start, one more for every guide layer created.
    static int newGuideStep;

    // A guide layer; the step counter has already moved on to this layer's step.
    static NewbieGuideLayer* create();
    bool init() override;

    // The layer's settings, given before it is added to a screen: the rectangle (screen
    // coordinates) that takes touches, the hand pointing from the right, the dialogue it opens
    // (non-zero: it does nothing else), the screen and handler a touch inside calls, and the tag
    // the layer carries for that call.
    void setNewbieGuideLayer(stage::Rect highlight, bool handFlipped, int dialogue, stage::Node* target,
                             stage::MenuHandler selector, int guideTag);

    // Builds the layer; a dialogue layer hands over to its dialogue in the next frame (its parent
    // may still be entering its own children now).
    void onEnter() override;
    virtual void loadGameResource();
    bool onTouchBegan(stage::Touch* touch) override;
    void onTouchEnded(stage::Touch* touch) override;
    void onTouchCancelled(stage::Touch* touch) override;

    stage::Rect highlight() const { return m_highlight; }
    int dialogue() const { return m_dialogue; }
    bool handFlipped() const { return m_handFlipped; }

private:
    void openDialogue(float dt);
    void leaveAfterUse();

    stage::Rect m_highlight;
    bool m_handFlipped = false;
    int m_dialogue = 0;
    stage::TargetHandler<stage::MenuHandler> m_call;
    int m_guideTag = 0;
    stage::Node* m_overlay = nullptr; // a child; null until built and once cleared
    bool m_dialogueOpened = false;
    bool m_used = false; // the touch inside has been taken
};

// True while the player is in the newbie guide (GameData's isNewbie).
bool NewbieGuideRunning();
// Creates a guide layer (advancing the step), sets it up and adds it to `screen` at `z`; the step
// the new layer stands for is NewbieGuideLayer::newGuideStep afterwards.
NewbieGuideLayer* AddNewbieGuideLayer(stage::Node* screen, stage::Rect highlight, bool handFlipped, int dialogue,
                                      stage::Node* target, stage::MenuHandler selector, int guideTag,
                                      int z = NewbieGuideLayer::kGuideZ);
// A guide layer that only opens story dialogue `dialogue` over `screen`.
NewbieGuideLayer* AddNewbieGuideDialogue(stage::Node* screen, int dialogue);
