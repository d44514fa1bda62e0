// The mask under message boxes.
#include "shell/layers/MaskLayer.h"

#include "shell/App.h"
#include "shell/widgets/Graphics.h"

// Claims each touch, which together with swallowing keeps it from what lies beneath, after
// offering its parent to an optional function.
MaskLayer* MaskLayer::create() { return stage::createObject<MaskLayer>(); }

bool MaskLayer::init() {
    if (!stage::ColorLayer::init(stage::Color4B{0, 0, 0, 180})) return false;
    setTouchPriority(Singleton<Graphics>::getInstance()->getHandlerPriority());
    setSwallowsTouches(true);
    setTouchEnabled(true);
    setBackKeyEnabled(true);
    return true;
}

bool MaskLayer::onTouchBegan(stage::Touch*) {
    App::appLog("touch handle by Mask Layer");
    if (m_touchback && parent()) {
        // A parent that is not a Layer casts to null; the function is skipped but the touch is
        // still claimed.
        if (auto* layer = dynamic_cast<stage::Layer*>(parent())) m_touchback(layer);
    }
    return true;
}

void MaskLayer::onBackKey() { App::appLog("back handle by Mask Layer"); }
