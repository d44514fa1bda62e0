/*
 * Sets up scenes and layers at the size of the director's window and ties a layer's touch and Back
 * key handling to its time on the stage. The setters record a wish in a flag and pass it to the
 * dispatchers only while the layer is running. Otherwise onEnter picks the flags up, and onExit
 * takes the registrations back. A colour layer keeps its colour and alpha as the node's own colour
 * and opacity, so its drawing uses what the draw context hands down.
 */
#include "stage/node/Scene.h"

#include "stage/node/Director.h"
#include "stage/render/Renderer.h"

namespace stage {

bool Scene::init() {
    setIgnoreAnchorForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::instance().winSize());
    return true;
}

bool Layer::init() {
    setIgnoreAnchorForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::instance().winSize());
    return true;
}

Layer::~Layer() {
    // Both removals run whatever the flags say, so destruction does not depend on onExit having
    // been called.
    Director::instance().touchDispatcher().removeHandler(this);
    Director::instance().keyDispatcher().removeHandler(this);
}

void Layer::setTouchEnabled(bool on) {
    if (touchEnabled_ == on) return;
    touchEnabled_ = on;
    // Off the stage the flag alone is enough, because onEnter reads it and registers then.
    if (!isRunning()) return;
    if (on)
        registerWithTouchDispatcher();
    else
        unregisterTouch();
}

void Layer::setTouchPriority(int priority) {
    touchPriority_ = priority;
    if (touchEnabled_ && isRunning()) registerWithTouchDispatcher();
}

void Layer::setSwallowsTouches(bool on) {
    swallows_ = on;
    if (touchEnabled_ && isRunning()) registerWithTouchDispatcher();
}

void Layer::setBackKeyEnabled(bool on) {
    if (backKeyEnabled_ == on) return;
    backKeyEnabled_ = on;
    if (!isRunning()) return;
    if (on)
        Director::instance().keyDispatcher().addHandler(this);
    else
        Director::instance().keyDispatcher().removeHandler(this);
}

void Layer::registerWithTouchDispatcher() {
    Director::instance().touchDispatcher().addHandler(this, touchPriority_, swallows_);
}

void Layer::unregisterTouch() { Director::instance().touchDispatcher().removeHandler(this); }

void Layer::onEnter() {
    // Register before the children enter, so that a child of equal priority registers later and
    // is served first.
    if (touchEnabled_) registerWithTouchDispatcher();
    if (backKeyEnabled_) Director::instance().keyDispatcher().addHandler(this);
    Node::onEnter();
}

void Layer::onExit() {
    if (touchEnabled_) unregisterTouch();
    if (backKeyEnabled_) Director::instance().keyDispatcher().removeHandler(this);
    Node::onExit();
}

ColorLayer* ColorLayer::create(Color4B color) { return createObject<ColorLayer>(color); }

ColorLayer* ColorLayer::create(Color4B color, float width, float height) {
    return createObject<ColorLayer>(color, width, height);
}

bool ColorLayer::init() { return init(Color4B{0, 0, 0, 0}); }

bool ColorLayer::init(Color4B color) {
    Size win = Director::instance().winSize();
    return init(color, win.width, win.height);
}

bool ColorLayer::init(Color4B color, float width, float height) {
    Layer::init();
    // The alpha is split off into the node's opacity. The size must follow Layer::init, which sets
    // the window size.
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
    setContentSize({width, height});
    return true;
}

void ColorLayer::draw(Renderer& renderer, const DrawContext& context) {
    Size s = contentSize();
    Color4B c{context.color.r, context.color.g, context.color.b, context.opacity};
    if (c.a == 0) return;
    const Transform& t = context.world;
    // Corners run lower left, lower right, upper right, upper left; the two triangles share the
    // diagonal from 0 to 2.
    Vertex v[4] = {{t.apply({0, 0}), c, {0, 1}},
                   {t.apply({s.width, 0}), c, {1, 1}},
                   {t.apply({s.width, s.height}), c, {1, 0}},
                   {t.apply({0, s.height}), c, {0, 0}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    renderer.drawTriangles(nullptr, v, 4, idx, 6);
}

} // namespace stage
