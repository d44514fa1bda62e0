// Toasts and the update dialog.
#include "desktop/host/HostOverlay.h"

#include "stage/actions/CompositeActions.h"
#include "stage/actions/InstantActions.h"
#include "stage/actions/IntervalActions.h"
#include "stage/node/Scene.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"

namespace kav::desktop {
namespace {

// Shows toasts and the update dialog as children of the overlay, found again by their tags.
// Showing either one first removes its predecessor, so there is at most one of each, and a toast
// lies above the dialog (z 2 over 1). A toast removes itself when its actions end. The dialog
// stays until continuePressed or closeUpdateDialog takes it away, and onContinue_ holds its
// callback meanwhile.
constexpr int kToastTag = 1;
constexpr int kDialogTag = 2;
// The game's font; labels draw the letters it lacks with the Latin face beside it.
constexpr const char* kGameFont = "DroidSansFallback";
// The dialog is served before anything of the game: its button first, then the shield under it.
constexpr int kShieldPriority = -100000;
// The lower number is served first: the button at -100001 gets a touch before the shield at
// -100000 swallows it.
constexpr int kDialogMenuPriority = kShieldPriority - 1;

// Claims and swallows every touch, so the game under the dialog gets none.
class TouchShield : public stage::ColorLayer {
public:
    static TouchShield* create() {
        TouchShield* shield = stage::createObject<TouchShield>();
        if (shield) {
            shield->setColor({0, 0, 0});
            shield->setOpacity(150);
            shield->setTouchPriority(kShieldPriority);
            shield->setSwallowsTouches(true);
            shield->setTouchEnabled(true);
        }
        return shield;
    }
    bool onTouchBegan(stage::Touch*) override { return true; }
};

// When no label can be made from the text, an empty one takes its place, so a dialog line may be
// blank while the rest still appears.
stage::Label* makeLabel(const std::string& text, float size, float width) {
    stage::Label* label = stage::Label::create(text, kGameFont, size, {width, 0}, stage::TextHAlign::Center);
    if (!label) label = stage::Label::create("", kGameFont, size);
    return label;
}

} // namespace

void HostOverlay::showToast(const std::string& text) {
    removeChildByTag(kToastTag);
    stage::Label* label = makeLabel(text, 20, 400);
    if (!label) return;
    const stage::Size textSize = label->contentSize();
    stage::ColorLayer* toast = stage::ColorLayer::create({30, 30, 30, 220}, textSize.width + 32, textSize.height + 20);
    // Lets the label fade along with its backing; otherwise the text would stay solid until the
    // toast is removed.
    toast->setCascadeOpacity(true);
    // Centres the toast on x = 240: text 200 wide gives a box of 232, placed at 240 - 116 = 124
    // and ending at 356.
    toast->setPosition(240 - (textSize.width + 32) / 2, 110);
    label->setPosition((textSize.width + 32) / 2, (textSize.height + 20) / 2);
    toast->addChild(label);
    addChild(toast, 2, kToastTag);
    // The wait is shortened by the half second of fading, so the toast lasts kToastSeconds in all.
    // RemoveSelf must come last, once the fade is over.
    toast->runAction(stage::Sequence::create(
        {stage::DelayTime::create(kToastSeconds - 0.5f), stage::FadeOut::create(0.5f), stage::RemoveSelf::create()}));
}

void HostOverlay::showUpdateDialog(const std::string& message, const std::string& address,
                                   std::function<void()> onContinue) {
    removeChildByTag(kDialogTag);
    // Replaces the callback of an earlier offer, which is then never called.
    onContinue_ = std::move(onContinue);

    TouchShield* shield = TouchShield::create();
    stage::ColorLayer* panel = stage::ColorLayer::create({235, 235, 225, 255}, 400, 300);
    panel->setPosition(40, 250);
    shield->addChild(panel);

    stage::Label* title = makeLabel("Update", 28, 360);
    title->setColor({20, 20, 20});
    title->setPosition(200, 260);
    panel->addChild(title);
    stage::Label* body = makeLabel(message, 20, 360);
    body->setColor({20, 20, 20});
    body->setPosition(200, 175);
    panel->addChild(body);
    stage::Label* link = makeLabel(address, 16, 360);
    link->setColor({40, 70, 160});
    link->setPosition(200, 105);
    panel->addChild(link);

    stage::Label* button = makeLabel("Continue", 24, 0);
    button->setColor({20, 110, 40});
    stage::MenuItemLabel* item =
        stage::MenuItemLabel::create(button, this, stage::menuHandler(&HostOverlay::continuePressed));
    stage::Menu* menu = stage::Menu::create({item});
    menu->setTouchPriority(kDialogMenuPriority);
    // The menu hangs on the shield, not the panel, so this is counted from the shield: 240 is the
    // panel's middle (40 + 200), and 300 is 50 above its lower edge at 250.
    menu->setPosition(240, 300);
    shield->addChild(menu);
    addChild(shield, 1, kDialogTag);
}

void HostOverlay::closeUpdateDialog() {
    onContinue_ = nullptr;
    removeChildByTag(kDialogTag);
}

bool HostOverlay::updateDialogOpen() const { return getChildByTag(kDialogTag) != nullptr; }

void HostOverlay::continuePressed(stage::Ref*) {
    // The callback is moved out first, because closeUpdateDialog clears onContinue_. It runs after
    // the closing, so that a dialog it might open is not removed again.
    std::function<void()> go = std::move(onContinue_);
    closeUpdateDialog();
    if (go) go();
}

} // namespace kav::desktop
