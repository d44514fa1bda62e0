// The node tree: z order, tags, removal and its clean-up, transforms.
#include <gtest/gtest.h>

#include <vector>

#include "EngineFixture.h"
#include "stage/actions/IntervalActions.h"
#include "stage/node/Node.h"
#include "stage/node/Scene.h"

using namespace stage;

namespace {

// Checks how the node tree orders, finds, removes and places its nodes. Most tests build a small
// tree held by a RefPtr and need no scene. The removal test runs one, because actions and timers
// advance only with the director's frames.
class NodeTreeTest : public stagetest::EngineTest {};

TEST_F(NodeTreeTest, EqualZKeepsInsertionOrderAndLowerZComesFirst) {
    RefPtr<Node> root(Node::create());
    struct Add {
        int z, tag;
    };
    // Tags number the nodes in order of insertion. Sorted by z this gives 4 at -1, then 1, 3, 6 at
    // 0, then 2, 5 at 5.
    const Add adds[] = {{0, 1}, {5, 2}, {0, 3}, {-1, 4}, {5, 5}, {0, 6}};
    for (const Add& a : adds) root->addChild(Node::create(), a.z, a.tag);
    std::vector<int> order;
    for (Node* c : root->children()) order.push_back(c->tag());
    EXPECT_EQ(order, (std::vector<int>{4, 1, 3, 6, 2, 5}));
    EXPECT_EQ(root->getChildByTag(3)->zOrder(), 0);
    EXPECT_EQ(root->getChildByTag(42), nullptr);
}

TEST_F(NodeTreeTest, RemovalWithCleanupStopsTimersAndActions) {
    RefPtr<Scene> scene(Scene::create());
    Director::instance().runWithScene(scene.get());
    frames(1);
    for (bool cleanup : {true, false}) {
        Node* n = Node::create();
        scene->addChild(n);
        n->runAction(MoveBy::create(5, {100, 0}));
        n->scheduleUpdate();
        EXPECT_EQ(n->numberOfRunningActions(), 1);
        // The scene's reference goes with the removal and the pool's with the next frame, so this
        // one keeps the node readable.
        RefPtr<Node> hold(n);
        n->removeFromParent(cleanup);
        // Without clean-up the action stays attached and counted, but it makes no progress off the
        // stage.
        EXPECT_EQ(n->numberOfRunningActions(), cleanup ? 0 : 1) << "cleanup=" << cleanup;
        frames(2);
        EXPECT_EQ(n->position().x, 0.0f); // off the stage: nothing moves it either way
    }
}

TEST_F(NodeTreeTest, TransformsPlaceTheAnchorAtThePosition) {
    RefPtr<Node> parent(Node::create());
    parent->setPosition(100, 200);
    parent->setScale(2);
    Node* child = Node::create();
    child->setContentSize({10, 20});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(5, 5);
    parent->addChild(child);
    // The anchor lies 5 across and 10 up inside the child, and the parent doubles everything: the
    // left edge is 100 + 2 * 0 = 100, the bottom 200 + 2 * -5 = 190.
    Rect r = child->worldBoundingBox();
    EXPECT_FLOAT_EQ(r.minX(), 100 + 2 * (5 - 5));
    EXPECT_FLOAT_EQ(r.minY(), 200 + 2 * (5 - 10));
    EXPECT_FLOAT_EQ(r.size.width, 20);
    EXPECT_FLOAT_EQ(r.size.height, 40);
    // Going back divides by the scale: (110 - 100) / 2 = 5 and (210 - 190) / 2 = 10.
    Vec2 local = child->convertToNodeSpace({110, 210});
    // The child's lower-left corner sits at world (100, 190); world offsets shrink by the scale.
    EXPECT_NEAR(local.x, 5, 1e-4);
    EXPECT_NEAR(local.y, 10, 1e-4);
    child->setRotationY(180); // mirrored about its anchor: same hull
    EXPECT_NEAR(child->worldBoundingBox().minX(), r.minX(), 1e-3);
}

TEST_F(NodeTreeTest, AChildAlreadyParentedIsRefused) {
    RefPtr<Node> a(Node::create()), b(Node::create());
    Node* c = Node::create();
    a->addChild(c);
    // The second parent does not take the child over. The call leaves both trees as they were.
    b->addChild(c);
    EXPECT_EQ(c->parent(), a.get());
    EXPECT_EQ(b->childCount(), 0u);
}

} // namespace
