// The dimmed full-screen layer under message boxes: it takes every touch (so nothing beneath reacts)
// and may report each touch to a function with its parent.
#pragma once
#include "stage/node/Scene.h"

class MaskLayer : public stage::ColorLayer {
public:
    // A function called with the mask's parent when the mask is touched.
    using TouchbackFunc = void (*)(stage::Layer* parent);

    // Black at opacity 180, touches (at the overlay priority, swallowed) and the Back key enabled.
    static MaskLayer* create();
    // The layer's set-up (colour, touches, Back key).
    bool init() override;

    // Sets the function called on each touch (null: none).
    void SetTouchbackFunc(TouchbackFunc func) { m_touchback = func; }

    // Logs, reports to the touch-back function, and claims the touch.
    bool onTouchBegan(stage::Touch* touch) override;
    // Logs only.
    void onBackKey() override;

private:
    TouchbackFunc m_touchback = nullptr;
};
