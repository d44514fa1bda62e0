// The notice screen: a short notice's frame no taller than its text with its top kept, a long one
// scrolling, the daily reward's popup and its claim, which is always sent and whose answer text is
// shown whatever its status, and the way back to the hub beneath.
#include "hub/HubTestSupport.h"

#include "scenes/help/NoticeLayer.h"

namespace hubtest {
namespace {

// Opens the notice screen over a BaseLayer and follows it through its layout, the reward popup,
// the claim and the way out. The reward item brings up the popup; its claim item removes the
// popup, sends the request and shows a waiting node until the answer arrives in a message box.
// popup() looks the popup up by tag on every call, because each claim takes it away and the next
// opening makes another.
class NoticeTest : public HubScreenTest {
protected:
    // The notice pushed over a screen, as the hub does.
    NoticeLayer* show(const std::string& text) {
        run(BaseLayer::create());
        NoticeLayer* notice = NoticeLayer::create();
        // Set before the push, so the text is already there when the screen first shows and its
        // frame is fitted to it.
        notice->setNoticeInf(text);
        Singleton<App>::getInstance()->push(notice);
        frames(1);
        return screen<NoticeLayer>();
    }
    stage::Node* popup() const { return screen<NoticeLayer>()->getChildByTag(NoticeLayer::kPopupTag); }
};

TEST_F(NoticeTest, AShortNoticeGetsAFrameNoTallerThanItsTextWithTheTopWhereAFullOnesWouldBe) {
    NoticeLayer* notice = show("Maintenance tonight at ten.");
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(FindFrame(notice, "title_gonggao.png"), nullptr);
    stage::TableView* table = notice->table();
    const float textHeight = notice->noticeLabel()->contentSize().height;
    ASSERT_GT(textHeight, 0);
    // Guards the sample itself: 624 is the full frame's height, and a text that reached it would
    // not test the short case.
    ASSERT_LT(textHeight, 624);
    EXPECT_EQ(table->viewSize(), stage::Size(365, textHeight));
    EXPECT_FALSE(table->isBouncing());
    EXPECT_FLOAT_EQ(table->position().x, 57.6f);
    // The table's position is its lower edge, so a shorter frame has to sit higher to keep its top
    // at 720: a text 30 high puts it at 690.
    EXPECT_FLOAT_EQ(table->position().y + textHeight, 96 + 624);
    EXPECT_EQ(table->rowCount(), 1u);
    EXPECT_EQ(notice->noticeLabel()->contentSize().width, 365);
    EXPECT_EQ(notice->noticeLabel()->fontSize(), 24);
    EXPECT_EQ(notice->noticeLabel()->inspectText(), "Maintenance tonight at ten.");
}

TEST_F(NoticeTest, ALongNoticeScrollsInTheFullFrame) {
    std::string text;
    // Sixty lines at font size 24 come to far more than 624, so the frame must stop at its full
    // height.
    for (int i = 0; i < 60; ++i) text += "Line " + std::to_string(i) + " of the news.\n";
    NoticeLayer* notice = show(text);
    stage::TableView* table = notice->table();
    EXPECT_EQ(table->viewSize(), stage::Size(365, 624));
    EXPECT_TRUE(table->isBouncing());
    EXPECT_FLOAT_EQ(table->position().y, 96);
    // The container keeps the whole text's height while the view stays at 624; the difference is
    // what can be scrolled.
    EXPECT_EQ(table->containerSize().height, notice->noticeLabel()->contentSize().height);
    EXPECT_TRUE(table->isNodeInView(notice->noticeLabel()));
}

TEST_F(NoticeTest, TheDailyRewardPopupShowsTheTableOfGifts) {
    NoticeLayer* notice = show("News");
    tap(item(notice, NoticeLayer::kRewardTag));
    frames(1);
    ASSERT_NE(popup(), nullptr);
    EXPECT_NE(FindFrame(popup(), "bg_msgbox.png"), nullptr);
    EXPECT_EQ(FindFrame(popup(), "bg_msgbox.png")->scaleY(), 1.5f);
    EXPECT_EQ(FindText(popup(), LoadText(397))->position(), stage::Vec2(240, 508));
    struct Row {
        float y;
        std::string first, second, third;
    } rows[] = {
        {472, "", LoadText(25), LoadText(26)}, {442, LoadText(398), "20", "5"},  {412, LoadText(399), "30", "10"},
        {382, LoadText(400), "50", "20"},      {352, LoadText(401), "70", "40"}, {322, LoadText(402), "100", "80"},
    };
    std::vector<stage::Node*> cells;
    entrytest::CollectNodes(
        popup(),
        [](stage::Node* n) {
            auto* l = dynamic_cast<stage::Label*>(n);
            return l && l->fontSize() == 20;
        },
        cells);
    // Font size 20 picks the table's cells out of the popup's labels. Six rows of three make 18,
    // less the empty first cell of the heading row, which gets no label.
    ASSERT_EQ(cells.size(), 17u);
    size_t at = 0;
    for (const Row& r : rows) {
        const std::string texts[3] = {r.first, r.second, r.third};
        const stage::TextHAlign aligns[3] = {stage::TextHAlign::Left, stage::TextHAlign::Center,
                                             stage::TextHAlign::Right};
        for (int col = 0; col < 3; ++col) {
            if (texts[col].empty()) continue;
            // `at` moves on only for cells that have a text, so the labels must stand in the tree
            // row by row, from left to right.
            auto* cell = static_cast<stage::Label*>(cells[at++]);
            EXPECT_EQ(cell->inspectText(), texts[col]);
            // The three cells of a row share one position and one width of 250; only their
            // alignment sets them apart as columns.
            EXPECT_EQ(cell->position(), stage::Vec2(240, r.y)) << texts[col];
            EXPECT_EQ(cell->horizontalAlignment(), aligns[col]);
            EXPECT_EQ(cell->color(), stage::colors::black);
            EXPECT_EQ(cell->contentSize().width, 250);
        }
    }
    stage::MenuItem* ok = item(popup(), NoticeLayer::kClaimTag);
    ASSERT_NE(ok, nullptr);
    // Works out as 400 - (182 - 23) = 241.
    EXPECT_FLOAT_EQ(ok->position().y, 400 - (0.7f * 260 - 23));
}

TEST_F(NoticeTest, OkAlwaysClaimsAndTheServersTextIsShownWhateverTheStatus) {
    NoticeLayer* notice = show("News");
    // Each round has to close its message box, since the next one starts by tapping the reward
    // item again.
    for (short status : {0, 1, 2}) {
        tap(item(notice, NoticeLayer::kRewardTag));
        frames(1);
        tap(item(popup(), NoticeLayer::kClaimTag));
        frames(1);
        // The popup goes as soon as the claim is tapped, before there is an answer, and the
        // waiting node stands in meanwhile.
        EXPECT_EQ(popup(), nullptr);
        EXPECT_NE(notice->getChildByTag(BaseLayer::kWaitingTag), nullptr);
        EXPECT_EQ(lastUrl(), kGameUrl);
        EXPECT_EQ(Hex(lastBody()), Hex(Request(35, {kQelId, kToken})));
        // The percent signs would be altered or misread if the text were used as a printf format;
        // it must come out letter for letter.
        const std::string text = "Answer with status " + std::to_string(status) + " %s%n";
        answer(Answer(1035, status).str(text));
        EXPECT_EQ(messageText(notice), text);
        EXPECT_EQ(messageButtons(notice), std::vector<std::string>{"btn_msgsuccess.png"});
        tapMessageButton(notice, 0);
    }
    // One claim for each round: an earlier answer, whatever its status, does not hold back the
    // next.
    EXPECT_EQ(requestCount(), 3u);
}

TEST_F(NoticeTest, TheBackButtonAndTheBackKeyReturnToTheScreenBeneath) {
    for (bool useKey : {false, true}) {
        stage::Director::instance().reset();
        NoticeLayer* notice = show("News");
        if (useKey)
            back();
        else
            tap(item(notice, NoticeLayer::kBackTag));
        frames(1);
        EXPECT_EQ(screen<NoticeLayer>(), nullptr);
        EXPECT_NE(screen<BaseLayer>(), nullptr);
        // A depth of 1 shows that the notice was popped off the screen beneath and that no further
        // scene was pushed.
        EXPECT_EQ(stage::Director::instance().sceneStackDepth(), 1u);
    }
}

TEST_F(NoticeTest, EachVisitOfTheNoticeIsReleasedWhenItIsLeft) {
    run(BaseLayer::create());
    frames(2);
    // Counted only after the base screen has settled, so that its own objects are in the figure
    // and just the notice's can change it.
    const int before = stage::Ref::liveCount();
    for (int visit = 0; visit < 3; ++visit) {
        NoticeLayer* notice = NoticeLayer::create();
        notice->setNoticeInf("News of the day");
        Singleton<App>::getInstance()->push(notice);
        frames(2);
        tap(item(notice, NoticeLayer::kRewardTag));
        frames(1);
        // Leaves with the reward popup still open, so the popup and its labels must be released
        // together with the screen.
        back();
        frames(2);
        EXPECT_EQ(stage::Ref::liveCount(), before) << "visit " << visit;
    }
}

} // namespace
} // namespace hubtest
