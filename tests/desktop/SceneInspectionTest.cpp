// Finding nodes by tag, frame and text in drawing order, and the scene as JSON.
#include <gtest/gtest.h>

#include "desktop/driver/NodeFinder.h"
#include "desktop/driver/SceneJson.h"
#include "stage/base/Log.h"
#include "stage/node/Director.h"
#include "stage/node/Node.h"
#include "stage/node/Scene.h"

using kav::desktop::findVisibleNodes;
using kav::desktop::NodeQuery;

namespace {

// A node that shows a text or a frame, as labels and sprites do.
class Shown : public stage::Node {
public:
    // The caller must keep the node alive itself: the fixture hands it to a parent, and the query
    // test retains and releases it.
    static Shown* make(std::string text, std::string frame) {
        Shown* n = stage::createObject<Shown>();
        n->text_ = std::move(text);
        n->frame_ = std::move(frame);
        return n;
    }
    // These two overrides are what text and frame queries, and the JSON fields of the same names,
    // get to see.
    std::string inspectText() const override { return text_; }
    std::string inspectFrame() const override { return frame_; }

private:
    std::string text_, frame_;
};

class SceneInspectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        stage::setLogToStderr(false);
        scene = stage::Scene::create();
        // The fixture holds its own reference for the whole test; TearDown gives it back.
        scene->retain();
    }
    void TearDown() override {
        scene->release();
        stage::Director::instance().reset();
    }
    // z comes before tag, and both are plain ints, so swapped arguments would compile unnoticed.
    Shown* add(stage::Node* parent, int z, int tag, std::string text = {}, std::string frame = {}) {
        Shown* n = Shown::make(std::move(text), std::move(frame));
        parent->addChild(n, z, tag);
        return n;
    }
    stage::Scene* scene = nullptr;
};

TEST_F(SceneInspectionTest, MatchesComeInDrawingOrder) {
    Shown* front = add(scene, 5, 7);
    Shown* back = add(scene, 0, 7);
    Shown* parent = add(scene, 1, 3);
    Shown* under = add(parent, -1, 7);
    Shown* over = add(parent, 0, 7);

    NodeQuery byTag{NodeQuery::Kind::Tag, 7, ""};
    // The front node is added first yet comes last, because z 5 is drawn after the subtree at z 1.
    // Inside that subtree the child at -1 precedes the one at 0.
    std::vector<stage::Node*> expected{back, under, over, front};
    EXPECT_EQ(findVisibleNodes(scene, byTag), expected);
    // The parent itself sits between its negative-z child and the others.
    NodeQuery parentOrChild{NodeQuery::Kind::Tag, 3, ""};
    EXPECT_EQ(findVisibleNodes(scene, parentOrChild), std::vector<stage::Node*>{parent});
}

TEST_F(SceneInspectionTest, HiddenNodesAndTheirChildrenAreSkipped) {
    Shown* hidden = add(scene, 0, 1, "OK");
    add(hidden, 0, 2, "OK");
    // Only the parent is hidden. Its child keeps its own visible flag and matching text, so
    // leaving it out shows that the search does not descend into hidden nodes.
    hidden->setVisible(false);
    Shown* shown = add(scene, 0, 3, "OK");
    NodeQuery byText{NodeQuery::Kind::Text, 0, "OK"};
    EXPECT_EQ(findVisibleNodes(scene, byText), std::vector<stage::Node*>{shown});
}

// A frame matches when it is equal or when the query follows a slash: "ok.png" finds
// "common/ok.png" but not "common/bok.png", although that ends in the same letters. A text must be
// equal as a whole. An empty text or frame query matches nothing, not even a node whose text or
// frame is empty.
TEST_F(SceneInspectionTest, QueriesMatchWhatTheyName) {
    struct Case {
        NodeQuery query;
        std::string text, frame;
        bool matches;
    };
    const Case cases[] = {
        {{NodeQuery::Kind::Frame, 0, "ok.png"}, "", "ok.png", true},
        {{NodeQuery::Kind::Frame, 0, "ok.png"}, "", "common/ok.png", true},
        {{NodeQuery::Kind::Frame, 0, "ok.png"}, "", "common/bok.png", false},
        {{NodeQuery::Kind::Frame, 0, "common/ok.png"}, "", "common/ok.png", true},
        {{NodeQuery::Kind::Frame, 0, ""}, "", "", false},
        {{NodeQuery::Kind::Text, 0, "Login"}, "Login", "", true},
        {{NodeQuery::Kind::Text, 0, "Login"}, "Login now", "", false},
        {{NodeQuery::Kind::Text, 0, ""}, "", "", false},
        {{NodeQuery::Kind::Tag, 4, ""}, "", "", false},
    };
    for (const Case& c : cases) {
        Shown* n = Shown::make(c.text, c.frame);
        // This node has no parent to own it, so the loop holds a reference while it is matched.
        n->retain();
        EXPECT_EQ(c.query.matches(*n), c.matches) << c.query.describe() << " vs '" << c.text << "' '" << c.frame << "'";
        n->release();
    }
}

TEST_F(SceneInspectionTest, TreeJsonCarriesEveryField) {
    Shown* label = add(scene, 2, 9, "Hi", "");
    label->setPosition(100, 50);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setContentSize({40, 20});
    label->setOpacity(128);
    label->setColor({1, 2, 3});
    add(scene, -1, 8, "", "bg.png");

    nlohmann::json tree = kav::desktop::nodeToJson(scene);
    EXPECT_EQ(tree["class"], "Scene");
    ASSERT_EQ(tree["children"].size(), 2u);
    // Children are listed by z, not by insertion: the background at z -1 was added second but
    // comes first.
    const nlohmann::json& first = tree["children"][0];
    const nlohmann::json& second = tree["children"][1];
    EXPECT_EQ(first["frame"], "bg.png");
    EXPECT_EQ(second["tag"], 9);
    EXPECT_EQ(second["z"], 2);
    EXPECT_EQ(second["x"], 100);
    EXPECT_EQ(second["y"], 50);
    EXPECT_EQ(second["anchor"], nlohmann::json({0.5, 0.5}));
    EXPECT_EQ(second["size"], nlohmann::json({40, 20}));
    // The rect starts at the position minus the anchor's share of the size: 100 - 0.5 * 40 = 80
    // and 50 - 0.5 * 20 = 40.
    EXPECT_EQ(second["rect"], nlohmann::json({80, 40, 40, 20}));
    EXPECT_EQ(second["visible"], true);
    EXPECT_EQ(second["opacity"], 128);
    EXPECT_EQ(second["color"], nlohmann::json({1, 2, 3}));
    EXPECT_EQ(second["text"], "Hi");
    // A leaf carries an empty array instead of lacking the key.
    EXPECT_EQ(second["children"], nlohmann::json::array());
    // Searched for rather than compared, as the class lives in an unnamed namespace and its
    // reported name may hold more than "Shown".
    EXPECT_NE(second["class"].get<std::string>().find("Shown"), std::string::npos);
}

TEST_F(SceneInspectionTest, TextThatIsNotUtf8StillMakesJson) {
    add(scene, 0, 1, std::string("bad \xff\xfe end"));
    nlohmann::json tree = kav::desktop::nodeToJson(scene);
    // The bytes FF and FE never occur in UTF-8, and the default strict handler would throw on
    // them; replace puts the Unicode replacement character in their place.
    std::string dumped = tree.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    EXPECT_NE(dumped.find("bad "), std::string::npos);
    // With exceptions switched off, a failed parse returns a discarded value that can be tested.
    EXPECT_FALSE(nlohmann::json::parse(dumped, nullptr, false).is_discarded());
}

} // namespace
