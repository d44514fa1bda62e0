// The screen base: message box, waiting overlay, timeout notice.
#include "shell/layers/BaseLayer.h"

#include "data/GameData.h"
#include "hexrig/protocol/HttpConnect.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/MaskLayer.h"
#include "shell/layers/WaitingLayer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/GameStyle.h"
#include "stage/node/Director.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"

namespace {

// Builds three kinds of overlay as tagged children of the screen: the message box, the waiting
// spinner and the timeout notice. showMessage and showWaiting keep the caller's target and handler
// in members; the click or timer that comes later pairs them again and calls them with the screen
// as sender. Both first remove what an earlier call left, so each tag names the overlay now shown.
// The destructor withdraws the screen from the singletons that may still refer to it.
constexpr int kScreenTouchPriority = -128;
constexpr float kPressedScale = 1.1f;


// The box frame at the window centre with the text centred in a box of (frame width × widthShare)
// by (frame height / 2); a missing frame picture gives an empty frame so the buttons still work.
stage::Sprite* addFrameWithText(stage::Node* mask, const char* text, float widthShare) {
    stage::Sprite* frame = frameSpriteOrNull("bg_msgbox.png");
    if (!frame) frame = stage::Sprite::create();
    frame->setPosition(winSize().width / 2, winSize().height / 2);
    mask->addChild(frame);
    stage::Size fs = frame->contentSize();
    // Sizes and position are in the frame's own coordinates, so half its size is its centre. A 400
    // by 200 frame with a share of 4/5 gives a 320 by 100 text box centred at (200, 100).
    stage::Label* label = stage::Label::create(text, kGameFont, 20, stage::Size(fs.width * widthShare, fs.height / 2),
                                               stage::TextHAlign::Center, stage::TextVAlign::Center);
    if (label) {
        label->setColor(stage::colors::black);
        label->setPosition(fs.width / 2, fs.height / 2);
        frame->addChild(label);
    }
    return frame;
}

// A box button: two sprites of the same picture, the pressed one grown to 1.1 when asked.
stage::MenuItemSprite* boxButton(const char* picture, bool pressedGrows, stage::Ref* target,
                                 stage::MenuHandler handler) {
    stage::Sprite* normal = frameSpriteOrPlaceholder(picture);
    stage::Sprite* pressed = frameSpriteOrPlaceholder(picture);
    // Only the normal sprite is replaced by an empty one; a missing pressed sprite is passed on as
    // null, hence the check before scaling.
    if (!normal) normal = stage::Sprite::create();
    if (pressed && pressedGrows) pressed->setScale(kPressedScale);
    return stage::MenuItemSprite::create(normal, pressed, target, handler);
}

// The height at which a button's lower edge lies on the frame's lower edge.
float buttonY(stage::Sprite* frame, stage::MenuItem* button) {
    // With a window height of 640, a frame of 200 and a button of 60 this gives 320 - (100 - 30) =
    // 250; the button then reaches down to 220, as the frame does.
    return winSize().height / 2 - (frame->contentSize().height / 2 - button->contentSize().height / 2);
}

stage::Menu* buttonMenu() {
    stage::Menu* menu = stage::Menu::create();
    // The buttons are placed in window coordinates, so the menu must sit at the origin or it would
    // shift them all.
    menu->setPosition(0, 0);
    return menu;
}

} // namespace

BaseLayer* BaseLayer::create() { return stage::createObject<BaseLayer>(); }

bool BaseLayer::init() {
    if (!stage::Layer::init()) return false;
    // Replaces the image in the current language slot, so a pointer got from LoadString before a
    // screen is created must not be used afterwards. A failed load is ignored and leaves the old
    // texts in place.
    LoadLanguageResource(0);
    m_messageTarget.reset();
    m_messageOk = nullptr;
    m_messageCancel = nullptr;
    m_waitTarget.reset();
    m_waitTimeout = nullptr;
    setTouchPriority(kScreenTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    setBackKeyEnabled(true);
    return true;
}

BaseLayer::~BaseLayer() {
    // Only objects that exist are told; none is created on the way out.
    if (HttpConnect* transport = Singleton<HttpConnect>::t) transport->forgetTarget(this);
    // The handler clears its reference only if it is this screen, so destroying another screen
    // leaves an open error box working.
    if (ErrorLayer* errors = Singleton<ErrorLayer>::t) errors->forgetScreen(this);
    if (GameData* data = Singleton<GameData>::t) data->clearLocationCallback(this);
}

bool BaseLayer::onTouchBegan(stage::Touch*) { return false; }

void BaseLayer::onBackKey() { App::appLog("back handle by Base Layer"); }

// ---- Message box ------------------------------------------------------------------------------

void BaseLayer::showMessage(const char* text, MessageBoxType type, stage::Ref* target, stage::MenuHandler ok,
                            stage::MenuHandler cancel) {
    // Must come before addChild below: with two children under the same tag, hideMessage could not
    // tell the new box from the old.
    hideMessage();
    m_messageTarget.reset(target);
    m_messageOk = ok;
    m_messageCancel = cancel;

    MaskLayer* mask = MaskLayer::create();
    mask->setPosition(0, 0);
    // Frame and menu hang on the mask, so removing this one tagged child takes down the whole box.
    addChild(mask, kOverlayZ, kMessageBoxTag);
    stage::Sprite* frame = addFrameWithText(mask, text, 4.0f / 5.0f);

    // The buttons call the screen's own methods, not the caller's handlers, so that the box is
    // gone before a handler runs.
    stage::MenuHandler okClick = stage::menuHandler(&BaseLayer::onMessageBoxOkClick);
    stage::MenuHandler cancelClick = stage::menuHandler(&BaseLayer::onMessageBoxCancelClick);
    stage::Menu* menu = nullptr;
    if (type == kMessageBoxFail || type == kMessageBoxSuccess) {
        const char* picture = type == kMessageBoxFail ? "btn_msgfail.png" : "btn_msgsuccess.png";
        stage::MenuItemSprite* button = boxButton(picture, true, this, okClick);
        button->setPosition(winSize().width / 2, buttonY(frame, button));
        menu = buttonMenu();
        menu->addItem(button);
    } else if (type == kMessageBoxChoice) {
        // The spacing follows the frame's height, not its width: with a window 960 wide and a
        // frame 240 high the offset is 80, so Cancel sits at 400 and OK at 560.
        float offset = frame->contentSize().height / 3;
        stage::MenuItemSprite* cancelButton = boxButton("btn_msgfail.png", false, this, cancelClick);
        cancelButton->setPosition(winSize().width / 2 - offset, buttonY(frame, cancelButton));
        stage::MenuItemSprite* okButton = boxButton("btn_msgsuccess.png", false, this, okClick);
        okButton->setPosition(winSize().width / 2 + offset, buttonY(frame, okButton));
        menu = buttonMenu();
        menu->addItem(cancelButton);
        menu->addItem(okButton);
    }
    if (menu) mask->addChild(menu);
}

// Leaves the stored target and handlers alone; they stay until the next showMessage or init
// overwrites them.
void BaseLayer::hideMessage() {
    if (getChildByTag(kMessageBoxTag)) removeChildByTag(kMessageBoxTag, true);
}

// The pair is taken from the members first and called last. The handler may show another box,
// which overwrites the members; hiding after the call would remove that new box.
void BaseLayer::onMessageBoxOkClick(stage::Ref*) {
    stage::TargetHandler<stage::MenuHandler> ok(m_messageTarget.get(), m_messageOk);
    hideMessage();
    ok(static_cast<stage::Ref*>(this));
}

// Keeps the same order as OK. Only the choice box leads here, since the single-button boxes
// confirm whatever their picture.
void BaseLayer::onMessageBoxCancelClick(stage::Ref*) {
    stage::TargetHandler<stage::MenuHandler> cancel(m_messageTarget.get(), m_messageCancel);
    hideMessage();
    cancel(static_cast<stage::Ref*>(this));
}

void BaseLayer::playMessageBoxSound(MessageBoxSound) {}

// ---- Waiting overlay and timeout notice --------------------------------------------------------

void BaseLayer::showWaiting(float timeout, stage::Ref* target, stage::MenuHandler onTimeout) {
    // Also stops a timer still running from an earlier call, so the new timeout counts from its
    // start.
    hideWaiting();
    addChild(WaitingLayer::create(), kOverlayZ, kWaitingTag);
    schedule(stage::timerHandler(&BaseLayer::waitingTimeoutTimer), timeout);
    m_waitTarget.reset(target);
    m_waitTimeout = onTimeout;
}

// The timer is stopped even when no overlay is found. The stored target and handler remain, which
// waitingTimeoutTimer relies on.
void BaseLayer::hideWaiting() {
    unschedule(stage::timerHandler(&BaseLayer::waitingTimeoutTimer));
    if (getChildByTag(kWaitingTag)) removeChildByTag(kWaitingTag, true);
}

void BaseLayer::waitingTimeoutTimer(float) {
    App::appLog("BaseLayer::waitingTimeoutTimer(float dt)");
    // Stops the timer, so one showWaiting reports at most one timeout. It runs before the handler
    // so that a handler that calls showWaiting again keeps its new overlay and timer.
    hideWaiting();
    stage::TargetHandler<stage::MenuHandler> onTimeout(m_waitTarget.get(), m_waitTimeout);
    if (onTimeout.valid()) {
        onTimeout(static_cast<stage::Ref*>(this));
        return;
    }
    showTimeoutTimer2Login(LoadText(424));
}

void BaseLayer::showTimeoutTimer2Login(std::string text) {
    MaskLayer* mask = MaskLayer::create();
    mask->setPosition(0, 0);
    // Z order 10001 puts the notice above a message box or waiting overlay, which use 10000.
    addChild(mask, kTimeoutNoticeZ, kTimeoutNoticeTag);
    stage::Sprite* frame = addFrameWithText(mask, text.c_str(), 3.0f / 5.0f);
    stage::MenuItemSprite* button =
        boxButton("btn_msgfail.png", true, this, stage::menuHandler(&BaseLayer::extLoginCallback));
    button->setPosition(winSize().width / 2, buttonY(frame, button));
    stage::Menu* menu = buttonMenu();
    menu->addItem(button);
    mask->addChild(menu);
}

void BaseLayer::extLoginCallback(stage::Ref*) {
    if (getChildByTag(kTimeoutNoticeTag)) removeChildByTag(kTimeoutNoticeTag, true);
}

void BaseLayer::showExitGame(std::string) {}

void BaseLayer::exitGameCallback(stage::Ref*) {}
