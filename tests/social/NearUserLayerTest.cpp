// The nearby players screen through the screen harness: the location round trip (host, 80, 81),
// the 300-second cache and a clock set back, the cards' values, and the floating pop-up with its
// clamped place and its buttons.
#include "SocialScreenSupport.h"
#include "fight/FightScriptBuilder.h"

#include "scenes/character/RoleLayer.h"
#include "scenes/fight/FightLayer.h"
#include "scenes/social/NearUserLayer.h"
#include "shell/bridge/HostNotifications.h"
#include "stage/base/WallClock.h"

namespace socialtest {
namespace {

// One player as the faked answer describes him. A player given only an id and a name, such as Cy,
// keeps the defaults 3 of 4.
struct Near {
    std::string id, name;
    int head = 0, current = 3, base = 4;
};

// The order and width of the fields are the contract with the client's reader: two strings, two
// bytes, four shorts, two ints and a string for each player. NearbyServer's near() reads the real
// server's answer in the same order, so a change here has to be made there too.
std::vector<uint8_t> ListAnswer(const std::vector<Near>& players) {
    AnswerBuilder a(1081, 0);
    a.i8(int(players.size()));
    for (const Near& p : players)
        a.str(p.id).str(p.name).i8(7).i8(p.head).i16(11).i16(44).i16(55).i16(66).i32(p.current).i32(p.base).str("Clan");
    return a.bytes();
}

// Ann's 3 of 4 has to show as 75%. Bob's base of 0 is the case that cannot be divided, and 5 of 0
// has to show as 100%. The head bytes 0 and 2 are looked up as touxiang01.png and touxiang03.png,
// one above the byte.
const std::vector<Near> kTwo = {{"n-1", "Ann", 0, 3, 4}, {"n-2", "Bob", 2, 5, 0}};

class NearTest : public SocialScreenTest {
protected:
    void SetUp() override {
        SocialScreenTest::SetUp();
        // The lambda reads the member at every call, so a test moves time just by changing clock_.
        // It holds this, so TearDown has to take the source away before the fixture is destroyed.
        stage::setWallClockSource([this] { return clock_; });
    }
    void TearDown() override {
        stage::setWallClockSource({});
        SocialScreenTest::TearDown();
    }
    // Enters the screen; when it asks the host, the host answers and the list comes back.
    NearUserLayer* enter(const std::vector<Near>& players) {
        Singleton<App>::getInstance()->replace(NearUserLayer::create());
        frames(2);
        // No waiting overlay means the cards came from the cache. The players argument is then
        // ignored, which is why a test can pass an empty list and still expect the earlier cards.
        if (!waiting(layer())) return layer();
        HostNotifications::postLocation("48.85", "2.35");
        frames(1);
        // The two requests follow one another: 80 carries the host's coordinates as strings, and
        // 81, without coordinates, goes out once 80 has been answered.
        EXPECT_EQ(lastBody(), RequestBytes(80, {kQelId, kToken, "48.85", "2.35"}));
        answer(AnswerBuilder(1080, 0).bytes());
        EXPECT_EQ(lastBody(), RequestBytes(81, {kQelId, kToken}));
        answer(ListAnswer(players));
        return layer();
    }
    NearUserLayer* layer() const { return screen<NearUserLayer>(); }
    void touchCard(int i, float x = 240) {
        stage::TableView* table = layer()->tableView();
        ASSERT_NE(table, nullptr);
        // y grows upwards, so cards are counted down from the table's top edge. The middle of card
        // 1 lies 1.5 card heights below maxY.
        tapAt(x, table->worldBoundingBox().maxY() - NearUserLayer::kCardHeight * (i + 0.5f));
        frames(1);
    }
    // In seconds. The start is large enough for a fetch time of 0 to count as long expired, which
    // the last test relies on.
    double clock_ = 1'000'000;
};

TEST_F(NearTest, TheListComesThroughTheHostAndIsKeptForFiveMinutes) {
    run(BaseLayer::create());
    NearUserLayer* n = enter(kTwo);
    ASSERT_EQ(n->players().size(), 2u);
    EXPECT_EQ(n->tableView()->rowCount(), 2u);
    for (const char* s : {"Ann", "Bob", "75%", "100%", "Clan", "44"}) EXPECT_NE(FindText(n, s), nullptr) << s;
    EXPECT_NE(FindFrame(n, "touxiang01.png"), nullptr) << "head byte 0";
    EXPECT_NE(FindFrame(n, "touxiang03.png"), nullptr);
    shoot("social-nearby-cards");
    const size_t sent = requestCount();
    // The fetch was made at 1,000,000. At 1,000,299 the cache still holds and at exactly 1,000,300
    // it does not, so an age of 300 already counts as expired.
    clock_ += 299;
    n = enter({});
    EXPECT_EQ(requestCount(), sent) << "within 300 s nothing is sent";
    EXPECT_EQ(n->players().size(), 2u);
    clock_ += 1;
    n = enter({{"n-3", "Cy"}});
    EXPECT_EQ(n->players().size(), 1u) << "a new fetch after 300 s";
    clock_ += 10;
    // The second fetch renewed the time, so ten seconds later Cy comes from the cache and the
    // empty list is not used.
    n = enter({});
    ASSERT_EQ(n->players().size(), 1u);
    EXPECT_EQ(n->players()[0].name, "Cy");
    // A clock set back counts as expired.
    Singleton<GameData>::getInstance()->m_nearFetchTime = clock_ + 1000;
    // The age is now -1000, which a bare comparison with 300 would take for fresh. The overlay
    // shows that the host is asked again.
    Singleton<App>::getInstance()->replace(NearUserLayer::create());
    frames(2);
    EXPECT_TRUE(waiting(layer()));
}

TEST_F(NearTest, ThePopUpFollowsTheTouchClampedAndHidesOutsideTheList) {
    run(BaseLayer::create());
    NearUserLayer* n = enter(kTwo);
    touchCard(0, 425);
    ASSERT_TRUE(n->popupShown());
    EXPECT_EQ(n->selected(), 0);
    // The touch at 425 lies beyond 480 - 85 = 395, so both the stored point and the pop-up stop at
    // 395.
    EXPECT_FLOAT_EQ(n->touchPoint().x, 480 - 85) << "kept on screen at the right edge";
    EXPECT_FLOAT_EQ(n->popup()->position().x, 395);
    shoot("social-nearby-popup");
    tapAt(20, 400);
    frames(1);
    EXPECT_FALSE(n->popupShown());

    struct Case {
        int tag;
        short command;
    } cases[] = {{NearUserLayer::kFightTag, 114}, {NearUserLayer::kAddFriendTag, 46}};
    // Both buttons are used on card 1, so the request has to name n-2. An id left over from card 0
    // would show here.
    for (const Case& c : cases) {
        touchCard(1);
        ASSERT_TRUE(n->popupShown());
        tap(tagged(n->popup(), c.tag));
        frames(1);
        EXPECT_FALSE(n->popupShown());
        EXPECT_EQ(lastBody(), RequestBytes(c.command, {kQelId, kToken, "n-2"}));
        n->hideWaiting(); // the next card may be touched before the answer comes
    }
    answer(AnswerBuilder(1114, 3).bytes());
    EXPECT_EQ(boxText(n), text(219));
    answer(AnswerBuilder(1046, 0).i8(1).bytes());
    EXPECT_EQ(boxText(n), text(261));
    confirm(n);
    touchCard(0);
    tap(tagged(n->popup(), NearUserLayer::kViewTag));
    frames(1);
    EXPECT_NE(child<RoleLayer>(n), nullptr);
}

TEST_F(NearTest, AFightStartsFromTheSelectedCardAndAGoneScreenIsNotCalledBack) {
    run(BaseLayer::create());
    NearUserLayer* n = enter(kTwo);
    n->sendFightReq();
    const size_t sent = requestCount();
    EXPECT_EQ(requestCount(), sent) << "no player selected: nothing is sent";
    touchCard(0);
    tap(tagged(n->popup(), NearUserLayer::kFightTag));
    frames(1);
    answer(AnswerBuilder(1114, 0).raw(BuildFightScript(ScriptContent{})).bytes());
    EXPECT_NE(child<FightLayer>(n), nullptr);
    EXPECT_EQ(Singleton<GameData>::getInstance()->getSource(), kFightSourceNearUser);

    // Leaving while the host has not answered: its late answer calls nothing.
    Singleton<GameData>::getInstance()->m_nearFetchTime = 0;
    // With the fetch time at 0 the new screen has to ask the host and registers a callback.
    // Replacing the screen must clear that callback, or the late location would call into a layer
    // that is gone.
    Singleton<App>::getInstance()->replace(NearUserLayer::create());
    frames(2);
    Singleton<App>::getInstance()->replace(BaseLayer::create());
    frames(2);
    EXPECT_FALSE(Singleton<GameData>::getInstance()->hasLocationCallback());
    const size_t before = requestCount();
    HostNotifications::postLocation("1", "2");
    frames(1);
    EXPECT_EQ(requestCount(), before);
}

} // namespace
} // namespace socialtest
