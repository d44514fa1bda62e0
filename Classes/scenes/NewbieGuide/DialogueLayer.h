// The story dialogue of the guided start: over a full-screen picture, the lines of one numbered
// dialogue one below the other, each with the speaker's portrait on his side, his name in green
// and the text typed out by a typewriter; a touch shows the line being written at once. When the
// lines run out the screen fades to black for a second and takes its dialogue's end step: the
// welcome gift, a new hub, the boss screen of the first place, the end of the guide, or closing.
// It sends nothing to the server.
#pragma once
#include <string>

#include "shell/layers/BaseLayer.h"
#include "stage/base/Types.h"

class MaskLayer;
class typewriteNode;

class DialogueLayer : public BaseLayer {
public:
    // The gift box's mask.
    static constexpr int kGiftTag = 1100;
    // Where the next dialogue goes inside this screen.
    static constexpr int kNextDialogueZ = 3;
    // Texts of the welcome gift (387 to 390), the closing gift (392 to 395) and its last word.
    static constexpr int kWelcomeFirstText = 387;
    static constexpr int kClosingFirstText = 392;
    static constexpr int kClosingThanksText = 396;
    // Layout of the lines (design points).
    static constexpr float kTextX = 75;
    static constexpr float kTextWidth = 330;
    static constexpr float kPortraitInset = 32;
    static constexpr float kLineGap = 18;
    static constexpr int kTypeSpeed = 5;
    // Seconds of the fade before the end step.
    static constexpr float kFadeSeconds = 1.0f;

    static DialogueLayer* create();
    // Loads the dialogue table and schedules the per-frame step; logs "all init finish, start
    // dialogue layer...".
    bool init() override;
    // Logs "end dialogue layer.".
    ~DialogueLayer() override;
    // Builds the screen the first time it enters the stage.
    void onEnter() override;
    // Claims every touch; while lines are being written the current one is shown at once.
    bool onTouchBegan(stage::Touch* touch) override;

    // The per-frame step: the next line once the current one is shown, the fade when none is left.
    virtual void dialogueupdate(float dt);
    // The dialogue to play (set before the screen enters the stage).
    virtual void setDialogueStep(int step);
    virtual int getDialogueStep();
    // Prints line `line`; 1 when printed, 0 when the dialogue has no such line.
    virtual int printfDialogue(int line);
    // The end step of this dialogue number.
    virtual void callback();
    // The gift box: the welcome gift during the guide, the closing gift after it.
    virtual void NovicePackage();
    // The gift box's OK.
    virtual void NovicePackageMenu(stage::Ref* sender);
    // Background and the first line.
    virtual void loadGameResource();

    int lineNo() const { return lineNo_; }
    float usedHeight() const { return usedHeight_; }
    bool touchActive() const { return touchActive_; }
    typewriteNode* typewriter() const { return typewriter_; }
    const std::string& speakerName() const { return speakerName_; }

private:
    // No line is left: touches end, the per-frame step stops, the fade runs, the end step follows.
    void runOutOfLines();

    stage::Size winSize_;
    int dialogueStep_ = 0;
    int lineNo_ = 1;
    int recordId_ = 0;
    std::string speakerName_;
    float usedHeight_ = 0;
    bool touchActive_ = true;
    typewriteNode* typewriter_ = nullptr; // a child; not owned here
    MaskLayer* giftMask_ = nullptr;       // a child (tag 1100)
    bool built_ = false;
    bool ending_ = false;
};
