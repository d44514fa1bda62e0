// The lottery through the screen harness: the ring's layout, the gifts, the frame's path with
// zero and one extra lap, its timing, a second draw from where the first stopped, prize ids that
// match no gift, and more gifts than places.
#include "TradeScreenTest.h"

#include "scenes/trade/LotteryLayer.h"
#include "shell/text/LanguageResource.h"

namespace tradetest {
namespace {

// The answer to the wheel request: gift i has id 100 + i and amount 10 × (i + 1). Even gifts carry
// item id 0 and odd ones item id 1, so a wheel of 12 has six of each kind and its last amount is
// 120.
std::vector<uint8_t> Wheel(int n, int kind = 1) {
    AnswerBuilder a(1205, 0);
    a.i8(kind).i8(n);
    for (int i = 0; i < n; ++i) a.i16(100 + i).i8(i % 2).i16(i % 2 ? 1 : 0).i32(10 * (i + 1));
    return a.bytes();
}

std::vector<uint8_t> Draw(int prizeId, const std::string& text) {
    return AnswerBuilder(1206, 0).i16(prizeId).str(text).bytes();
}

class LotteryTest : public TradeScreenTest {
protected:
    void SetUp() override {
        TradeScreenTest::SetUp();
        // The lambda holds this fixture and reads laps when it is called, so a test may change
        // laps between two draws. TearDown puts std::rand back, or the static source would go on
        // pointing at a destroyed fixture.
        LotteryLayer::randomSource = [this] { return laps; };
    }
    void TearDown() override {
        LotteryLayer::randomSource = [] { return std::rand(); };
        TradeScreenTest::TearDown();
    }
    LotteryLayer* enter(int gifts) {
        run(LotteryLayer::create());
        LotteryLayer* lottery = screen<LotteryLayer>();
        // Checked before the answer goes out, while the wheel request is still the last one sent.
        EXPECT_EQ(lastBody(), RequestBytes(205, {kQelId, kToken}));
        answer(Wheel(gifts));
        return lottery;
    }
    void start(LotteryLayer* lottery) {
        tap(FindFrame(lottery->getChildByTag(LotteryLayer::kStartMenuTag), "lottery_start01.png"));
    }
    stage::Vec2 frame(LotteryLayer* lottery) { return lottery->getChildByTag(LotteryLayer::kSelectionTag)->position(); }
    int laps = 0;
};

TEST_F(LotteryTest, TheRingRunsRoundTheBorderOfTheGrid) {
    // The grid is four by four, numbered row by row: 0 to 3 along the top, 7 and 11 down the
    // right, 15 to 12 back along the bottom, then 8 and 4 up the left.
    const int cells[12] = {0, 1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(LotteryLayer::itok(k), cells[k]) << k;
    EXPECT_EQ(LotteryLayer::itok(12), -1);
    EXPECT_EQ(LotteryLayer::ringPosition(0), stage::Vec2(0.18f * 480, 0.8f * 800));
    // Place 6 is cell 15, three columns to the right of cell 0 and three rows below it, at 100 a
    // cell.
    EXPECT_EQ(LotteryLayer::ringPosition(6), stage::Vec2(0.18f * 480 + 300, 0.8f * 800 - 300));
}

TEST_F(LotteryTest, FromFiveToTwoTheFrameFinishesItsLapThenRunsTheExtraLaps) {
    // Both ends count: seven places from 5 to 11 and three from 0 to 2 make 10. An extra lap puts
    // 12 more between them, starting at index 7, which makes 22.
    std::vector<int> once = LotteryLayer::wheelPath(5, 2, 0);
    EXPECT_EQ(once, (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 0, 1, 2}));
    std::vector<int> twice = LotteryLayer::wheelPath(5, 2, 1);
    ASSERT_EQ(twice.size(), 22u);
    EXPECT_EQ(twice.front(), 5);
    EXPECT_EQ(std::vector<int>(twice.begin() + 7, twice.begin() + 19),
              (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(std::vector<int>(twice.end() - 3, twice.end()), (std::vector<int>{0, 1, 2}));
    // From 2 to 11 is ten places, and 0 to 2 adds three, so 13 with both ends counted.
    EXPECT_EQ(LotteryLayer::wheelPath(2, 2, 0).size(), 13u) << "the same place is a full lap away";
    EXPECT_EQ(LotteryLayer::wheelPath(0, 12, 0).back(), 0) << "a place past the ring ends on 0";
}

TEST_F(LotteryTest, TheGiftsShowTheirPicturesAndAmountsAndAnEmptyWheelHasNoStart) {
    LotteryLayer* lottery = enter(12);
    stage::Node* gifts = lottery->getChildByTag(LotteryLayer::kGiftsTag);
    EXPECT_EQ(nodesWithFrame(gifts, "lottery_jinbi.png").size(), 6u);
    EXPECT_EQ(nodesWithFrame(gifts, "item001.png").size(), 6u);
    EXPECT_NE(FindText(gifts, "120"), nullptr);
    EXPECT_NE(lottery->getChildByTag(LotteryLayer::kStartMenuTag), nullptr);
    EXPECT_NE(FindText(lottery, LoadText(184)), nullptr);

    LotteryLayer* empty = enter(0);
    EXPECT_EQ(empty->getChildByTag(LotteryLayer::kStartMenuTag), nullptr);
    EXPECT_EQ(empty->getChildByTag(LotteryLayer::kGiftsTag), nullptr);
}

TEST_F(LotteryTest, ARunOfThirtyStepsTakesItsPausesAndThenShowsThePrize) {
    LotteryLayer* lottery = enter(12);
    // From 0 to place 5 with one extra lap: 0..11, 0..11, 0..5 — 30 steps.
    laps = 1;
    start(lottery);
    EXPECT_EQ(lastBody(), RequestWith(
                              206, [](WriteBuffer& b) { b.Write(static_cast<char>(1)); }, 64));
    answer(Draw(105, "You won 60 gold!"));
    ASSERT_EQ(LotteryLayer::wheelPath(0, 5, 1).size(), 30u);
    EXPECT_TRUE(lottery->running());
    // Steps: 30 × 0.01 s of moves and 0.01 s × (0 + 1 + ... + 29) of pauses = 4.65 s; then 0.5 s.
    advance(5.05);
    EXPECT_EQ(message(lottery), "");
    EXPECT_TRUE(lottery->running()) << "touches stay blocked while the frame runs";
    advance(0.2);
    EXPECT_EQ(message(lottery), "You won 60 gold!");
    EXPECT_FALSE(lottery->running());
    EXPECT_EQ(frame(lottery), LotteryLayer::ringPosition(5));
    EXPECT_EQ(LotteryLayer::selectpos, 5);

    // The next draw starts there.
    confirm(lottery);
    // From 5 to 2 without an extra lap is 10 steps: 0.1 s of moves, 0.45 s of pauses and the final
    // 0.5 s, well inside the 10 s below.
    laps = 0;
    start(lottery);
    answer(Draw(102, "You won 30 gold!"));
    advance(10);
    EXPECT_EQ(frame(lottery), LotteryLayer::ringPosition(2));
    EXPECT_EQ(LotteryLayer::selectpos, 2);
}

TEST_F(LotteryTest, APrizeOfNoGiftOnTheWheelStopsOnPlaceZero) {
    struct Case {
        int gifts, prizeId, place;
    } cases[] = {{12, 111, 11}, {12, 999, 0}, {14, 113, 0}, {14, 103, 3}};
    // Twelve gifts have ids 100 to 111, so 111 is place 11 and 999 is unknown. Of fourteen gifts
    // the last two, 112 and 113, find no place, so 113 counts as unknown too, while 103 keeps
    // place 3.
    for (const Case& c : cases) {
        LotteryLayer* lottery = enter(c.gifts);
        EXPECT_EQ(lottery->gifts().size(), 12u) << "only twelve places";
        start(lottery);
        answer(Draw(c.prizeId, "Prize"));
        advance(20);
        EXPECT_EQ(LotteryLayer::selectpos, c.place) << c.gifts << "/" << c.prizeId;
        EXPECT_EQ(message(lottery), "Prize");
    }
}

TEST_F(LotteryTest, DrawRefusals) {
    const struct {
        int status;
        std::string text;
    } cases[] = {{1, LoadText(28)}, {2, LoadText(31)}, {5, ""}};
    // Status 5 stands for an answer without a text. After each refusal running() must be false
    // again, or touches would stay blocked.
    for (const auto& c : cases) {
        LotteryLayer* lottery = enter(12);
        start(lottery);
        answer(AnswerBuilder(1206, short(c.status)).bytes());
        EXPECT_EQ(message(lottery), c.text) << c.status;
        EXPECT_FALSE(lottery->running());
    }
}

} // namespace
} // namespace tradetest
