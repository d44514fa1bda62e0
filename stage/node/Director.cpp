#include "stage/node/Director.h"

#include "stage/base/Log.h"
#include "stage/base/MainQueue.h"
#include "stage/node/Scene.h"
#include "stage/render/Renderer.h"

namespace stage {

Director& Director::instance() {
    // Never destroyed: nodes released during process exit still reach it.
    static Director* director = new Director();
    return *director;
}

Vec2 Director::framePointToDesign(Vec2 pixel) const {
    float sx = frameSize_.width > 0 ? designSize_.width / frameSize_.width : 1;
    float sy = frameSize_.height > 0 ? designSize_.height / frameSize_.height : 1;
    return {pixel.x * sx, designSize_.height - pixel.y * sy};
}

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        logError("Director::runWithScene: scene is null");
        return;
    }
    if (running_ || next_) {
        replaceScene(scene);
        return;
    }
    ended_ = purged_ = false;
    stack_.emplace_back(scene);
    next_ = scene;
    cleanupRunning_ = false;
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        logError("Director::replaceScene: scene is null");
        return;
    }
    if (stack_.empty()) {
        runWithScene(scene);
        return;
    }
    stack_.back() = RefPtr<Scene>(scene);
    next_ = scene;
    cleanupRunning_ = true;
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        logError("Director::pushScene: scene is null");
        return;
    }
    stack_.emplace_back(scene);
    next_ = scene;
    cleanupRunning_ = false;
}

void Director::popScene() {
    if (stack_.empty()) return;
    stack_.pop_back();
    if (stack_.empty()) {
        end();
        return;
    }
    next_ = stack_.back().get();
    cleanupRunning_ = true;
}

void Director::end() { ended_ = true; }

void Director::switchToNextScene() {
    RefPtr<Scene> incoming(next_);
    next_ = nullptr;
    if (running_) {
        RefPtr<Scene> outgoing = running_;
        outgoing->onExit();
        if (cleanupRunning_) outgoing->cleanup();
    }
    running_ = incoming;
    if (running_) {
        running_->onEnter();
        running_->onEnterTransitionDidFinish();
    }
}

void Director::mainLoop(double dt) {
    if (ended_) {
        if (!purged_) purge();
        AutoreleasePool::current().drain();
        return;
    }
    MainQueue::instance().drain();
    if (animating_) {
        float step = static_cast<float>(dt);
        actions_.update(step);
        scheduler_.update(step);
        if (next_) switchToNextScene();
        totalTime_ += dt;
        ++frames_;
        if (renderer_) render(*renderer_);
    }
    AutoreleasePool::current().drain();
}

namespace {

// The node drawn last, in drawing order, of those that cover the screen under `node`; null when
// none does. A hidden node hides its children, and the children of a node drawn translucent
// show what lies beneath them.
Node* lastCover(Node* node) {
    if (!node->isVisible() || (node->cascadesOpacity() && node->opacity() < 255)) return nullptr;
    const std::vector<Node*>& kids = node->children();
    for (size_t k = kids.size(); k-- > 0;) {
        if (Node* cover = lastCover(kids[k])) return cover;
    }
    return node->coversScreen() ? node : nullptr;
}

} // namespace

void Director::render(Renderer& renderer) {
    DrawContext root;
    Node* cover = overlay_ ? lastCover(overlay_.get()) : nullptr;
    const bool sceneHidden = cover != nullptr;
    if (!cover && running_) cover = lastCover(running_.get());
    // The way from the root to the cover is marked for the frame: each node on it draws from
    // that child on (Node::visit). The marks are taken off the same nodes, held meanwhile, even
    // if a node's drawing changes the tree.
    std::vector<RefPtr<Node>> way;
    for (Node* n = cover; n; n = n->parent_) {
        n->coverMark_ = n == cover ? Node::CoverMark::Covers : Node::CoverMark::LeadsToCover;
        way.emplace_back(n);
    }
    if (running_ && !sceneHidden) running_->visit(renderer, root);
    if (overlay_) overlay_->visit(renderer, root);
    for (const RefPtr<Node>& n : way) n->coverMark_ = Node::CoverMark::None;
}

void Director::setOverlay(Node* node) {
    if (overlay_) {
        overlay_->onExit();
        overlay_->cleanup();
    }
    overlay_ = RefPtr<Node>(node);
    if (overlay_) overlay_->onEnter();
}

void Director::purge() {
    if (running_) {
        RefPtr<Scene> outgoing = running_;
        outgoing->onExit();
        outgoing->cleanup();
    }
    running_ = RefPtr<Scene>();
    next_ = nullptr;
    stack_.clear();
    purged_ = true;
}

void Director::reset() {
    purge();
    setOverlay(nullptr);
    AutoreleasePool::current().drain();
    MainQueue::instance().drain();
    AutoreleasePool::current().drain();
    scheduler_ = Scheduler();
    actions_ = ActionManager();
    touches_.removeAllHandlers();
    touches_ = TouchDispatcher();
    keys_ = KeyDispatcher();
    ended_ = purged_ = false;
    animating_ = true;
    totalTime_ = 0;
    frames_ = 0;
    renderer_ = nullptr;
}

} // namespace stage
