// The dimmed full-screen layer shown while a request is outstanding: a spinner in the middle, and
// every touch taken so that nothing beneath reacts.
#pragma once
#include "stage/node/Scene.h"

class WaitingLayer : public stage::ColorLayer {
public:
    // Black at opacity 180 with the spinning "bomb" frames at the window centre.
    static WaitingLayer* create();
    // The layer's set-up (colour, spinner, touches, Back key).
    bool init() override;

    // Logs and claims the touch.
    bool onTouchBegan(stage::Touch* touch) override;
    // Logs only.
    void onBackKey() override;
};
