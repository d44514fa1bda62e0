// Reference counting, the autorelease pool, weak references and target + handler pairs.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "stage/base/Ref.h"
#include "stage/node/Node.h"

using namespace stage;

namespace {

// Pins down who keeps an object alive: the autorelease pool until the frame ends, explicit
// retains, parents and RefPtr. Tests compare Ref::liveCount with its value at the start, so
// objects that already existed do not matter. Weak references and handler pairs are then checked
// against targets that have died.
class Counter : public Node {
public:
    static Counter* create() { return createObject<Counter>(); }
    void hit(Ref*) { ++hits; }
    int hits = 0;
};

class RefTest : public stagetest::EngineTest {};

TEST_F(RefTest, CreatedObjectsDieAtFrameEndUnlessRetained) {
    int before = Ref::liveCount();
    Node* kept = Node::create();
    // The pool holds the first reference and gives it up at the end of the frame. This second one
    // carries the node past that.
    kept->retain();
    Node::create();
    Node::create();
    EXPECT_EQ(Ref::liveCount(), before + 3);
    frames(1);
    EXPECT_EQ(Ref::liveCount(), before + 1);
    // This was the last reference, so the node goes at once, without waiting for a frame.
    kept->release();
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST_F(RefTest, ChildrenLiveAsLongAsTheirParentHoldsThem) {
    int before = Ref::liveCount();
    Node* root = Node::create();
    root->retain();
    for (int i = 0; i < 10; ++i) root->addChild(Node::create());
    frames(1);
    EXPECT_EQ(Ref::liveCount(), before + 11);
    // The frame above has emptied the pool, so the children have no other owner and die here.
    root->removeAllChildren();
    EXPECT_EQ(Ref::liveCount(), before + 1);
    root->release();
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST_F(RefTest, MadeObjectLivesAsLongAsItsPointersAndNeverEntersThePool) {
    int before = Ref::liveCount();
    size_t pooled = AutoreleasePool::current().size();
    {
        RefPtr<Node> made = makeRef<Node>();
        EXPECT_EQ(made->referenceCount(), 1);
        RefPtr<Node> copy = made;
        // Drops one of two references, leaving the copy as sole owner with a count of 1.
        made = RefPtr<Node>();
        EXPECT_EQ(copy->referenceCount(), 1);
        EXPECT_EQ(AutoreleasePool::current().size(), pooled);
    }
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST_F(RefTest, WeakReferenceReadsNullOnceTheObjectIsGone) {
    Node* n = Node::create();
    n->retain();
    WeakRef<Node> weak(n);
    WeakRef<Node> copy = weak;
    EXPECT_EQ(weak.get(), n);
    EXPECT_TRUE(copy.is(n));
    n->release();
    // The release above leaves the pool's reference in place. Only the end of this frame destroys
    // the node and clears both weak references.
    frames(1);
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_FALSE(copy);
}

TEST_F(RefTest, HandlerPairSkipsATargetThatDied) {
    Counter* c = Counter::create();
    c->retain();
    TargetHandler<MenuHandler> pair(c, menuHandler(&Counter::hit));
    EXPECT_TRUE(pair(nullptr));
    EXPECT_EQ(c->hits, 1);
    c->release();
    frames(1);
    EXPECT_FALSE(pair.valid());
    // The call's result tells whether the handler ran: true above with a live target, false now.
    EXPECT_FALSE(pair(nullptr)); // nothing is called, nothing crashes
}

} // namespace
