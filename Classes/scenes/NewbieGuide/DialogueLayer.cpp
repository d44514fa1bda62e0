// The story dialogue: its lines, the fade, the end steps and the gift boxes.
#include "scenes/NewbieGuide/DialogueLayer.h"

#include "data/GameData.h"
#include "data/dialogueConfiguration.h"
#include "scenes/NewbieGuide/typewriteNode.h"
#include "scenes/contests/ChallengeBossLayer.h"
#include "scenes/hub/MainLayer.h"
#include "shell/App.h"
#include "shell/bridge/GameJavaBridge.h"
#include "shell/layers/MaskLayer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/GameStyle.h"
#include "stage/actions/CompositeActions.h"
#include "stage/actions/InstantActions.h"
#include "stage/actions/IntervalActions.h"
#include "stage/node/Director.h"
#include "stage/services/KeyValueStore.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"

#include <cstdio>

namespace {
const char* const kFont = kGameFont;
constexpr float kLineFontSize = 24;
constexpr float kGiftFontSize = 20;
constexpr float kGiftTextWidth = 280;
constexpr float kPressedScale = 1.1f;
// The portrait of a player who chose the second sex.
const char* const kSecondSexPortrait = "touxiang13.png";
constexpr int kSecondSex = 2;
// Which adventure place the guide's third fight is in.
constexpr int kGuideBossPlace = 1;

// Joins four consecutive text ids as rows: 387 takes in 387, 388, 389 and 390. The ids of one gift
// text must therefore stay contiguous.
std::string joinTexts(int first) {
    return LoadText(first) + "\n" + LoadText(first + 1) + "\n" + LoadText(first + 2) + "\n" + LoadText(first + 3);
}
} // namespace

DialogueLayer* DialogueLayer::create() { return stage::createObject<DialogueLayer>(); }

bool DialogueLayer::init() {
    const bool ok = BaseLayer::init();
    if (ok) {
        // The table has to be loaded before onEnter, which looks up the first line at once.
        Singleton<dialogueConfiguration>::getInstance()->loadSysConf("dialogueData.data");
        typewriter_ = nullptr;
        schedule(stage::timerHandler(&DialogueLayer::dialogueupdate), 0);
    }
    App::appLog("all init finish, start dialogue layer...");
    return ok;
}

DialogueLayer::~DialogueLayer() { App::appLog("end dialogue layer."); }

void DialogueLayer::setDialogueStep(int step) { dialogueStep_ = step; }

int DialogueLayer::getDialogueStep() { return dialogueStep_; }

void DialogueLayer::onEnter() {
    BaseLayer::onEnter();
    if (built_) return;
    built_ = true;
    loadGameResource();
}

void DialogueLayer::loadGameResource() {
    winSize_ = stage::Director::instance().winSize();
    touchActive_ = true;
    char background[32];
    // Odd dialogues get picture 2 and even ones picture 1: for dialogue 5, 5 % 2 + 1 = 2.
    std::snprintf(background, sizeof background, "dialoguebg0%d.jpg", dialogueStep_ % 2 + 1);
    if (stage::Sprite* picture = stage::Sprite::create(background)) {
        picture->setPosition(winSize_.width / 2, winSize_.height / 2);
        addChild(picture);
    }
    lineNo_ = 1;
    usedHeight_ = 0;
    // A dialogue without a first line ends as if it had been played, so the guide goes on.
    if (printfDialogue(1) == 0) runOutOfLines();
}

int DialogueLayer::printfDialogue(int line) {
    speakerName_.clear();
    recordId_ = dialogueStep_ * 10 + line;
    const DialogueRecord* record = Singleton<dialogueConfiguration>::getInstance()->getSysConf(recordId_);
    if (!record) {
        touchActive_ = false;
        return 0;
    }
    stage::KeyValueStore& store = stage::KeyValueStore::instance();
    const bool playerSpeaks = record->spokenByPlayer();
    const std::string portraitFrame =
        store.getInt("userSex", 0) == kSecondSex && playerSpeaks ? kSecondSexPortrait : record->portrait;
    // On a stage 800 points high the first line hangs from 760. If it measures 58 points, the next
    // one starts at 760 - 58 - 18 = 684.
    const float top = 0.95f * winSize_.height - usedHeight_;
    if (stage::Sprite* portrait = frameSpriteOrNull(portraitFrame)) {
        portrait->setAnchorPoint({0.5f, 1});
        portrait->setPosition(playerSpeaks ? winSize_.width - kPortraitInset : kPortraitInset, top);
        addChild(portrait);
    }
    speakerName_ = playerSpeaks ? store.getString("userNickName", "") : record->speaker;

    stage::Label* name = stage::Label::create(speakerName_ + ":", kFont, kLineFontSize);
    const std::string text = speakerName_ + ":" + record->text;
    // This label is never added to the screen. It only wraps the text to kTextWidth and yields the
    // height that places the next line.
    stage::Label* measure =
        stage::Label::create(text, kFont, kLineFontSize, stage::Size(kTextWidth, 0), stage::TextHAlign::Left);
    const float height = measure ? measure->contentSize().height : 0;

    // Earlier typewriters remain children and keep their lines on screen; typewriter_ moves to the
    // newest, the one that is polled and that a touch finishes.
    typewriter_ = typewriteNode::create();
    typewriter_->setContent(text, kTextWidth, 0, kTypeSpeed);
    typewriter_->setPosition(kTextX, top);
    if (name) {
        name->setColor({0, 255, 0});
        name->setAnchorPoint({0, 1});
        name->setPosition(0, 0);
        // The name also begins the typed text. This label lies over it, outside the typewriter's
        // clipper, so the name shows in full from the start.
        typewriter_->addChild(name, 1);
    }
    addChild(typewriter_);

    lineNo_ += 1;
    usedHeight_ += height + kLineGap;
    return 1;
}

// printfDialogue raises lineNo_ itself when it prints, so passing lineNo_ each time walks through
// the lines in order.
void DialogueLayer::dialogueupdate(float) {
    if (!typewriter_ || !typewriter_->allShown()) return;
    if (printfDialogue(lineNo_) == 1) return;
    runOutOfLines();
}

void DialogueLayer::runOutOfLines() {
    if (ending_) return;
    ending_ = true;
    touchActive_ = false;
    unschedule(stage::timerHandler(&DialogueLayer::dialogueupdate));
    stage::ColorLayer* black = stage::ColorLayer::create({0, 0, 0, 0}, winSize_.width, winSize_.height);
    black->setPosition(0, 0);
    addChild(black);
    black->runAction(stage::FadeIn::create(kFadeSeconds));
    // The delay is as long as the fade, so the end step takes over only once the screen is black.
    runAction(stage::Sequence::create({stage::DelayTime::create(kFadeSeconds),
                                       stage::CallFunc::create(this, stage::callHandler(&DialogueLayer::callback))}));
}

bool DialogueLayer::onTouchBegan(stage::Touch*) {
    // The touch only completes the reveal; the next line is printed by the next per-frame step,
    // which then finds allShown() true.
    if (touchActive_ && typewriter_) typewriter_->immFinish();
    return true;
}

void DialogueLayer::callback() {
    App* app = Singleton<App>::getInstance();
    switch (dialogueStep_) {
    case 1: NovicePackage(); break;
    case 2:
    case 4: app->replace(MainLayer::create()); break;
    case 5: {
        ChallengeBossLayer* boss = ChallengeBossLayer::create();
        boss->setCopyID(kGuideBossPlace);
        app->replace(boss);
        break;
    }
    case 6:
        removeAllChildren(true);
        typewriter_ = nullptr;
        // The flag is read back before NovicePackage because that method chooses its gift by it. A
        // store without the key counts as still in the guide.
        Singleton<GameData>::getInstance()->isNewbie = stage::KeyValueStore::instance().getBool("isNewbie", true);
        addChild(MainLayer::create());
        NovicePackage();
        break;
    default:
        // Removal drops the parent's reference while this layer's own action is still calling it;
        // the autoreleased reference keeps the object alive until the call is over.
        retain();
        autorelease();
        removeFromParent(true);
        break;
    }
}

// The guide flag decides the text and also what stays behind the box: the welcome gift clears all
// children first, the closing gift is laid over what is there.
void DialogueLayer::NovicePackage() {
    const bool welcome = Singleton<GameData>::getInstance()->isNewbie;
    if (welcome) {
        removeAllChildren(true);
        typewriter_ = nullptr;
    }
    giftMask_ = MaskLayer::create();
    giftMask_->setPosition(0, 0);
    addChild(giftMask_, 0, kGiftTag);

    stage::Sprite* frame = frameSpriteOrNull("bg_msgbox.png");
    // An empty sprite stands in for a missing picture, since the button's position below needs a
    // content size.
    if (!frame) frame = stage::Sprite::create();
    frame->setPosition(winSize_.width / 2, winSize_.height / 2);
    giftMask_->addChild(frame);

    stage::Sprite* normal = frameSpriteOrPlaceholder("btn_msgsuccess.png");
    stage::Sprite* pressed = frameSpriteOrPlaceholder("btn_msgsuccess.png");
    if (!normal) normal = stage::Sprite::create();
    if (pressed) pressed->setScale(kPressedScale);
    stage::MenuItemSprite* ok =
        stage::MenuItemSprite::create(normal, pressed, this, stage::menuHandler(&DialogueLayer::NovicePackageMenu));
    // Puts the button's lower edge on the box's lower edge. With a box 300 high and a button 60
    // high on an 800 point stage, y is 400 - (150 - 30) = 280, and both edges lie at 250.
    ok->setPosition(winSize_.width / 2,
                    winSize_.height / 2 - (frame->contentSize().height / 2 - ok->contentSize().height / 2));
    stage::Menu* menu = stage::Menu::create();
    menu->setPosition(0, 0);
    menu->addItem(ok);
    giftMask_->addChild(menu);

    const std::string text = joinTexts(welcome ? kWelcomeFirstText : kClosingFirstText);
    if (stage::Label* label = stage::Label::create(text, kFont, kGiftFontSize, stage::Size(kGiftTextWidth, 0),
                                                   stage::TextHAlign::Left, stage::TextVAlign::Center)) {
        label->setColor({0, 0, 0});
        label->setPosition(winSize_.width / 2 + (welcome ? 40 : 50), winSize_.height / 2);
        giftMask_->addChild(label);
    }
}

void DialogueLayer::NovicePackageMenu(stage::Ref*) {
    if (Singleton<GameData>::getInstance()->isNewbie) {
        removeAllChildren(true);
        typewriter_ = nullptr;
        giftMask_ = nullptr;
        DialogueLayer* next = DialogueLayer::create();
        if (!next) return;
        // Must precede addChild: the new dialogue builds itself on entering the stage and would
        // otherwise play number 0.
        next->setDialogueStep(2);
        addChild(next, kNextDialogueZ);
        return;
    }
    GameJavaBridge::UMGameTest("XINSHOU01", "new guide end");
    // Only the gift box goes, by its tag, so the screen behind it stays under the thanks message.
    removeChildByTag(kGiftTag, true);
    giftMask_ = nullptr;
    showMessage(LoadString(kClosingThanksText), kMessageBoxSuccess, nullptr, nullptr, nullptr);
}
