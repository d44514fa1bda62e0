// Scenes and layers: a scene is the root the director runs; a layer is a full-window node that can
// take touches and the Back key; a colour layer fills its rectangle with one colour.
#pragma once
#include "stage/input/Touch.h"
#include "stage/node/Node.h"

namespace stage {

class Scene : public Node {
public:
    static Scene* create() { return createObject<Scene>(); }
    bool init() override;
};

class Layer : public Node, public TouchHandler, public KeyHandler {
public:
    static Layer* create() { return createObject<Layer>(); }
    bool init() override;
    ~Layer() override;

    // Touches reach this layer while it is on the stage and enabled.
    void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return touchEnabled_; }
    // Priority and swallowing used when the layer registers (default 0, not swallowing).
    void setTouchPriority(int priority);
    int touchPriority() const { return touchPriority_; }
    void setSwallowsTouches(bool on);
    bool swallowsTouches() const { return swallows_; }
    // The Back key reaches this layer while it is on the stage and enabled.
    void setBackKeyEnabled(bool on);
    bool isBackKeyEnabled() const { return backKeyEnabled_; }

    void onEnter() override;
    void onExit() override;

    bool onTouchBegan(Touch* touch) override { return false; }

protected:
    // Registers with the touch dispatcher; override to register differently.
    virtual void registerWithTouchDispatcher();
    void unregisterTouch();

private:
    bool touchEnabled_ = false;
    bool backKeyEnabled_ = false;
    int touchPriority_ = 0;
    bool swallows_ = false;
};

class ColorLayer : public Layer {
public:
    // A window-sized layer of this colour.
    static ColorLayer* create(Color4B color);
    static ColorLayer* create(Color4B color, float width, float height);
    bool init() override;
    bool init(Color4B color);
    bool init(Color4B color, float width, float height);
    void draw(Renderer& renderer, const DrawContext& context) override;
};

} // namespace stage
