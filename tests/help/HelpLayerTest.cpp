// The help screen: every help line from text 55 up to text 125 in one list, the topics' titles as
// headings, and the ways back to the hub.
#include "hub/HubTestSupport.h"

#include "scenes/help/HelpLayer.h"

#include <set>

namespace hubtest {
namespace {

// Runs the help screen by itself and reads its content back from the table. lines() gathers the
// labels under the table's container in tree order, and the layout test relies on that order to
// match the label at index i with text 55 + i. The other tests touch the screen and check which
// screen is showing afterwards.
class HelpScreenTest : public HubScreenTest {
protected:
    HelpLayer* show() {
        run(HelpLayer::create());
        return screen<HelpLayer>();
    }
    std::vector<stage::Label*> lines(HelpLayer* help) const {
        std::vector<stage::Node*> found;
        entrytest::CollectNodes(
            help->table()->container(), [](stage::Node* n) { return dynamic_cast<stage::Label*>(n) != nullptr; },
            found);
        std::vector<stage::Label*> out;
        for (stage::Node* n : found) out.push_back(static_cast<stage::Label*>(n));
        return out;
    }
};

TEST_F(HelpScreenTest, SeventyLinesWithElevenHeadingsFromTheTopOfTheList) {
    HelpLayer* help = show();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(HelpLayer::helpLineCount(), 70u);
    EXPECT_NE(FindFrame(help, "title_bangzhu.png"), nullptr);
    stage::TableView* table = help->table();
    EXPECT_EQ(table->viewSize(), stage::Size(400, 600));
    EXPECT_EQ(table->position(), stage::Vec2(48, 106));
    EXPECT_EQ(table->rowCount(), 70u);
    // The container's height is a fixed 39 for each row, 2730 in all, while the lines are stacked
    // by their own heights.
    EXPECT_EQ(table->containerSize().height, 39 * 70);

    // The text numbers of the titles. i runs from 0 to 69, so texts 55 to 124 are shown; i = 7
    // gives 62, a heading.
    const std::set<int> headings = {55, 62, 69, 74, 81, 88, 95, 102, 109, 117, 122};
    std::vector<stage::Label*> shown = lines(help);
    ASSERT_EQ(shown.size(), 70u);
    float y = 39 * 70;
    for (int i = 0; i < 70; ++i) {
        stage::Label* line = shown[i];
        const bool heading = headings.count(55 + i) > 0;
        EXPECT_EQ(line->inspectText(), LoadText(55 + i));
        EXPECT_EQ(line->fontSize(), heading ? 20 : 16) << 55 + i;
        EXPECT_EQ(line->contentSize().width, 380);
        y -= line->contentSize().height + 5;
        EXPECT_EQ(line->position(), stage::Vec2(heading ? 144 : 0, y)) << 55 + i;
    }
    // The list opens at its top: the first line shows.
    EXPECT_TRUE(table->isNodeInView(shown.front()));
}

TEST_F(HelpScreenTest, TheBackButtonAndTheBackKeyBothReturnToANewHub) {
    for (bool useKey : {false, true}) {
        // The first round ends on the hub, so the second needs a fresh director to start from the
        // help screen again.
        stage::Director::instance().reset();
        HelpLayer* help = show();
        if (useKey)
            back();
        else
            tap(item(help, 0));
        frames(2);
        EXPECT_NE(screen<MainLayer>(), nullptr) << (useKey ? "key" : "button");
    }
}

TEST_F(HelpScreenTest, TouchingARowOnlyLogsIt) {
    HelpLayer* help = show();
    // Inside the table's view, which spans 48 to 448 across and 106 to 706 upwards.
    tapAt(200, 650);
    frames(1);
    EXPECT_TRUE(logged("cell touched at index:"));
    EXPECT_EQ(screen<HelpLayer>(), help);
}

} // namespace
} // namespace hubtest
