// The waiting overlay.
#include "shell/layers/WaitingLayer.h"

#include "shell/App.h"
#include "shell/widgets/AniUtil.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/Graphics.h"
#include "stage/actions/Action.h"
#include "stage/node/Director.h"
#include "stage/sprite/Sprite.h"

// Claims touches while a centred sprite plays its frames. It has no timer of its own, so whoever
// adds it must also remove it, as BaseLayer::hideWaiting does.
WaitingLayer* WaitingLayer::create() { return stage::createObject<WaitingLayer>(); }

bool WaitingLayer::init() {
    if (!stage::ColorLayer::init(stage::Color4B{0, 0, 0, 180})) return false;
    setTouchPriority(Singleton<Graphics>::getInstance()->getHandlerPriority());
    setSwallowsTouches(true);
    setTouchEnabled(true);
    setBackKeyEnabled(true);

    stage::Action* spin = AniUtil::animation2Plist("hexrig/graphics/ani_load", "hexrig/graphics/ani_load", "bomb%d.png",
                                                   6, 1, 0.1f, true);
    // Without the first frame the layer still opens and blocks touches, only with no spinner, and
    // the action is not run.
    if (stage::Sprite* spinner = frameSpriteOrNull("bomb1.png")) {
        stage::Size win = stage::Director::instance().winSize();
        spinner->setPosition(win.width / 2, win.height / 2);
        addChild(spinner);
        spinner->runAction(spin);
    }
    return true;
}

bool WaitingLayer::onTouchBegan(stage::Touch*) {
    // Logging is the only reaction to a touch; the claim below does the blocking.
    App::appLog("touch handle by Waiting Layer");
    return true;
}

void WaitingLayer::onBackKey() { App::appLog("back handle by Waiting Layer"); }
