// The faction screens through the screen harness: what they ask, what they draw from the answers,
// the pages they keep, the viewers' menus and the row pop-ups.
#include "HubTestSupport.h"

#include <algorithm>
#include "support/AnswerBuilder.h"

#include "data/SkillConfiguration.h"
#include "scenes/factions/CreateFactionLayer.h"
#include "scenes/factions/FactionApplyLayer.h"
#include "scenes/factions/FactionListLayer.h"
#include "scenes/factions/FactionLoginLayer.h"
#include "scenes/factions/FactionMessageLayer.h"
#include "scenes/factions/FactionYQLayer.h"
#include "scenes/character/RoleLayer.h"
#include "scenes/contests/ChallengeBossLayer.h"
#include "scenes/hub/MainLayer.h"
#include "hexrig/protocol/RecvPackage.h"
#include "shell/text/SafeFormat.h"
#include "stage/ui/EditBox.h"

namespace factiontest {
namespace {

using namespace hubtest;
using contesttest::AnswerBuilder;

// A request as the client must send it: the command, the session strings, then the fields.
class Req {
public:
    // The answer builder is reused for requests: the command and a 0, then the two session
    // strings. These are fixed constants, so a test that changes UserInfo has to build its
    // expected bytes itself.
    explicit Req(short command) : b_(std::make_unique<AnswerBuilder>(command, 0)) { b_->str(kQelId).str(kToken); }
    // Each field method returns the object, so that a request can be written as one chain. The
    // calls must follow the order of the fields on the wire.
    Req& str(const std::string& s) {
        b_->str(s);
        return *this;
    }
    Req& i32(int v) {
        b_->i32(v);
        return *this;
    }
    Req& i8(int v) {
        b_->i8(v);
        return *this;
    }
    std::vector<uint8_t> bytes() { return b_->bytes(); }

private:
    std::unique_ptr<AnswerBuilder> b_;
};
Req request(short command) { return Req(command); }

struct Row {
    int id;
    std::string name;
    int level, members;
};

// The total counts the factions on all pages, while n is the number of rows that this answer
// announces. With -1 it is the number of rows really written; a test passes its own n to state it
// outright.
std::vector<uint8_t> listPage(int total, const std::vector<Row>& rows, int n = -1) {
    AnswerBuilder a(1020, 0);
    a.i32(total).i8(n < 0 ? static_cast<int>(rows.size()) : n);
    for (const Row& r : rows) a.i32(r.id).str(r.name).i8(r.level).i32(r.members);
    return a.bytes();
}

// Ids and names run on from first, so rows(11, 10) gives F11 to F20 and a row's id tells which
// page it came from.
std::vector<Row> rows(int first, int count) {
    std::vector<Row> out;
    for (int i = 0; i < count; ++i) out.push_back({first + i, "F" + std::to_string(first + i), 1, 3});
    return out;
}

// The defaults describe a full, ordinary faction, so a test sets only the fields it is about.
// Faction 7 is also the id that openHall() then asks for.
struct HallFields {
    int id = 7;
    std::string name = "Iron", leaderId = "u-1", leaderName = "Anna";
    int level = 2, skills = 2;
    std::string notice = "Meet at dawn";
    int power = 250, members = 3, limit = 30;
};

std::vector<uint8_t> hallAnswer(const HallFields& h) {
    AnswerBuilder a(1025, 0);
    a.i32(h.id).str(h.name).str(h.leaderId).str(h.leaderName).i32(h.level).i32(h.skills).str(h.notice).i32(h.power);
    // The member count and the limit are 16 bits wide, unlike the 32-bit numbers before them. With
    // the wrong width the hall would read the wrong bytes.
    a.i16(h.members).i16(h.limit);
    return a.bytes();
}

struct Member {
    std::string id, name;
    int level, value, flag;
};

// The numbering starts at first, so memberPage(20, 10, 10) holds m-10 to m-19, the second page of
// twenty.
std::vector<uint8_t> memberPage(int total, int count, int first = 0, int n = -1) {
    AnswerBuilder a(1028, 0);
    a.i32(total).i8(n < 0 ? count : n);
    for (int i = 0; i < count; ++i)
        a.str("m-" + std::to_string(first + i)).str("M" + std::to_string(first + i)).i8(5).i32(60).i8(0);
    return a.bytes();
}

class FactionScreens : public HubScreenTest {
protected:
    // The hall's skill slots take their icons and descriptions from these records, so they are
    // loaded before a screen opens.
    void SetUp() override {
        HubScreenTest::SetUp();
        Singleton<SkillConfiguration>::getInstance()->loadSysConf("SkillData.data");
    }
    // The first screen of a test is started with run() and later ones replace it, so one test can
    // open several. The result is null if a screen of another type ends up on top.
    template <class T>
    T* open(T* layer) {
        if (stage::Director::instance().runningScene()) {
            // What the screen before left waiting would go to that screen, which is gone.
            resetNet();
            Singleton<App>::getInstance()->replace(layer);
            frames(1);
        } else {
            run(layer);
        }
        return screen<T>();
    }
    // The id and the viewer are set before the hall opens, because it sends its request with that
    // id on entering. The answer is given here too, so the caller gets a hall that is already
    // filled.
    FactionMessageLayer* openHall(playerType viewer, const HallFields& h = {}) {
        FactionMessageLayer* hall = FactionMessageLayer::create();
        hall->setFactionID(h.id, viewer);
        open(hall);
        answer(hallAnswer(h));
        return screen<FactionMessageLayer>();
    }
    // The row labels' texts of a list screen: nameTag + 0 .. 9.
    static std::vector<std::string> column(stage::Node* screen, int tag) {
        std::vector<std::string> out;
        for (int i = 0; i < 10; ++i) {
            stage::Node* label = screen->getChildByTag(tag + i);
            // A missing label gives "?" and an empty one gives "", so the two cases stay apart.
            out.push_back(label ? label->inspectText() : "?");
        }
        return out;
    }
    // A missing label counts as filled because column() returns "?" for it. A screen without its
    // labels therefore fails a check for 0 or 5 rows and does not pass by accident.
    static int filled(stage::Node* screen, int tag) {
        int n = 0;
        for (const std::string& s : column(screen, tag)) n += s.empty() ? 0 : 1;
        return n;
    }
    // Closes the box directly and not by a tap, so that the test can go on with the screen under
    // it.
    static void hideMessageOf(BaseLayer* screen) { screen->hideMessage(); }
    // An answer handed to the screen as the transport would, without a request waiting for it.
    template <class T>
    static void deliver(T* screen, const std::vector<uint8_t>& bytes) {
        // The package is read as big-endian. It goes straight to the callback, which lets a test
        // repeat an answer that no request is waiting for.
        RecvPackage package(bytes.data(), static_cast<uint32_t>(bytes.size()), kEndianBig);
        screen->httpResponseCallback(kResponseCodeOk, &package);
    }
    static std::string pageLabel(stage::Node* screen) {
        stage::Node* label = screen->getChildByTag(9001);
        return label ? label->inspectText() : "";
    }
    // The frame after the tap lets a change of screen or a new pop-up take effect before the test
    // looks for it.
    void tapTag(stage::Node* root, int tag) {
        tap(item(root, tag));
        frames(1);
    }
    // Rows are counted from 0 and lie 45 points apart, going down from y = 600. Row 2 is touched
    // at 510 and row 9 at 195.
    void touchRow(int i) {
        tapAt(100, 600 - 45.0f * static_cast<float>(i));
        frames(1);
    }
    // The frames of the open pop-up's items, top to bottom.
    static std::vector<std::string> popupItems(stage::Node* popup) {
        std::vector<stage::Node*> found;
        entrytest::CollectNodes(
            popup, [](stage::Node* n) { return dynamic_cast<stage::MenuItem*>(n) != nullptr; }, found);
        std::vector<std::string> out;
        for (stage::Node* n : found) {
            // The first node with a frame name stands for the item. An item without an image still
            // adds an empty string, so the number and order of the items stay true.
            stage::Node* image = FindNode(n, [](stage::Node* c) { return !c->inspectFrame().empty(); });
            out.push_back(image ? image->inspectFrame() : "");
        }
        return out;
    }
};

// ---- Entry -------------------------------------------------------------------------------------

TEST_F(FactionScreens, TheEntryAsksForTheOwnFactionAndChoosesTheViewerByTheLeaderId) {
    // The answer gives the leader's id and not the viewer's rank. The entry has to compare it with
    // the own id: equal means leader, and another id means member.
    const struct {
        std::string leaderId;
        playerType viewer;
    } cases[] = {{kQelId, kFactionLeader}, {"u-other", kFactionMember}};
    for (const auto& c : cases) {
        open(FactionLoginLayer::create());
        // Id 0 stands for the player's own faction in command 25.
        EXPECT_EQ(Hex(lastBody()), Hex(request(25).i32(0).bytes()));
        // The answer stops after the leader's id, which is enough for the entry to go on to the
        // hall. The hall then asks for faction 9 again to get the rest.
        answer(AnswerBuilder(1025, 0).i32(9).str("Iron").str(c.leaderId).bytes());
        FactionMessageLayer* hall = screen<FactionMessageLayer>();
        ASSERT_NE(hall, nullptr);
        EXPECT_EQ(hall->factionId(), 9);
        EXPECT_EQ(hall->viewer(), c.viewer);
        EXPECT_EQ(Hex(lastBody()), Hex(request(25).i32(9).bytes())) << "the hall asks for its faction";
    }
}

TEST_F(FactionScreens, WithoutAFactionTheEntryShowsTheIntroductionAndItsButtons) {
    FactionLoginLayer* entry = open(FactionLoginLayer::create());
    // Only status 2 means that the player has no faction. Status 5 must not bring up the
    // introduction.
    answer(AnswerBuilder(1025, 5).bytes());
    EXPECT_FALSE(entry->showsIntroduction()) << "other statuses do nothing";

    entry = open(FactionLoginLayer::create());
    answer(AnswerBuilder(1025, 2).bytes());
    ASSERT_TRUE(entry->showsIntroduction());
    EXPECT_NE(FindText(entry, LoadText(88)), nullptr);
    EXPECT_NE(FindText(entry, LoadText(94)), nullptr);
    shoot("faction_entry");

    tapTag(entry, FactionLoginLayer::kCreateTag);
    ASSERT_NE(screen<CreateFactionLayer>(), nullptr);
    EXPECT_EQ(screen<CreateFactionLayer>()->mode(), kCreateFaction);
    // Tapping Create has left the entry, so it is opened and answered once more before Join can be
    // tried.
    entry = open(FactionLoginLayer::create());
    answer(AnswerBuilder(1025, 2).bytes());
    tapTag(entry, FactionLoginLayer::kJoinTag);
    ASSERT_NE(screen<FactionListLayer>(), nullptr);
    // The list's request is answered first, and only then is its back button tapped.
    answer(listPage(0, {}));
    tap(FindFrame(screen<FactionListLayer>(), "fanhui.png"));
    frames(1);
    EXPECT_NE(screen<FactionLoginLayer>(), nullptr) << "the list leads back to the entry";
    // The entry asks again each time it is entered, so it needs another status 2 before its own
    // back button is tried.
    answer(AnswerBuilder(1025, 2).bytes());
    tap(FindFrame(screen<FactionLoginLayer>(), "fanhui.png"));
    frames(1);
    EXPECT_NE(screen<MainLayer>(), nullptr);
}

// ---- List --------------------------------------------------------------------------------------

TEST_F(FactionScreens, AnEmptyListIsPageOneOfOneAndThePagingDoesNothing) {
    FactionListLayer* list = open(FactionListLayer::create());
    // Command 20 carries the index of the first row and the number of rows wanted: 0 and 10 for
    // page 1.
    EXPECT_EQ(Hex(lastBody()), Hex(request(20).i32(0).i8(10).bytes()));
    answer(listPage(0, {}));
    EXPECT_EQ(pageLabel(list), "1/1");
    EXPECT_EQ(filled(list, FactionListLayer::kNameTag), 0);
    // Next, Previous and a touch where no row lies are all measured against this one count, so a
    // request from any of them would show.
    const size_t sent = requestCount();
    tapTag(list, FactionListLayer::kNextTag);
    tapTag(list, FactionListLayer::kPreviousTag);
    touchRow(0);
    EXPECT_EQ(requestCount(), sent);
    EXPECT_EQ(screen<FactionListLayer>(), list);
}

TEST_F(FactionScreens, TwentyFiveFactionsInThreePagesKeptOnceReceived) {
    FactionListLayer* list = open(FactionListLayer::create());
    answer(listPage(25, rows(1, 10)));
    EXPECT_EQ(pageLabel(list), "1/3");
    EXPECT_EQ(column(list, FactionListLayer::kNameTag)[9], "F10");
    tapTag(list, FactionListLayer::kNextTag);
    // The offset is the number of rows before the page: 10 for page 2 and 20 for page 3.
    EXPECT_EQ(Hex(lastBody()), Hex(request(20).i32(10).i8(10).bytes()));
    answer(listPage(25, rows(11, 10)));
    tapTag(list, FactionListLayer::kNextTag);
    EXPECT_EQ(Hex(lastBody()), Hex(request(20).i32(20).i8(10).bytes()));
    EXPECT_EQ(filled(list, FactionListLayer::kNameTag), 0) << "page 3 is empty until its answer arrives";
    answer(listPage(25, rows(21, 5)));
    EXPECT_EQ(pageLabel(list), "3/3");
    EXPECT_EQ(filled(list, FactionListLayer::kNameTag), 5);
    EXPECT_EQ(column(list, FactionListLayer::kLevelTag)[0], "1");
    EXPECT_EQ(column(list, FactionListLayer::kMembersTag)[4], "3");
    shoot("faction_list");

    const size_t sent = requestCount();
    // The last page has five rows, so the places with index 5 to 9 are free. Touching one must not
    // open the hall of a faction from another page.
    for (int i = 5; i < 10; ++i) touchRow(i);
    EXPECT_EQ(screen<FactionListLayer>(), list) << "rows 6 to 10 of the last page do nothing";
    // Next on the last page does nothing. The two taps on Previous then go from page 3 to page 1,
    // and no request may be sent on the way.
    tapTag(list, FactionListLayer::kNextTag);
    tapTag(list, FactionListLayer::kPreviousTag);
    tapTag(list, FactionListLayer::kPreviousTag);
    EXPECT_EQ(column(list, FactionListLayer::kNameTag)[0], "F1");
    tapTag(list, FactionListLayer::kNextTag);
    EXPECT_EQ(column(list, FactionListLayer::kNameTag)[0], "F11") << "page 2 again, from what was received";
    EXPECT_EQ(requestCount(), sent);

    touchRow(2);
    FactionMessageLayer* hall = screen<FactionMessageLayer>();
    ASSERT_NE(hall, nullptr);
    // The third row of page 2 is faction 11 + 2 = 13. If the row were counted from the start of
    // the list, it would be faction 3.
    EXPECT_EQ(hall->factionId(), 13);
    EXPECT_EQ(hall->viewer(), kFactionVisitor);
}

TEST_F(FactionScreens, PagesNeverLandWhereAnotherPageBelongs) {
    FactionListLayer* list = open(FactionListLayer::create());
    // More rows than a page holds arrive in one answer, and the page must still show no more than
    // its ten places.
    answer(listPage(25, rows(1, 12), 12));
    EXPECT_EQ(list->pages().rowsShown(), 10) << "twelve rows announced, ten shown";

    list = open(FactionListLayer::create());
    answer(listPage(25, rows(1, 10)));
    tapTag(list, FactionListLayer::kNextTag);
    // The answer for page 2 fails, so the screen is already on page 2 without having its rows.
    answer(AnswerBuilder(1020, 2).bytes());
    EXPECT_EQ(messageText(list), LoadText(340));
    hideMessageOf(list);
    tapTag(list, FactionListLayer::kNextTag);
    EXPECT_EQ(list->pages().pageShown(), 2) << "Next does nothing while page 2 is missing";
    const size_t sent = requestCount();
    // Going back and forward again is the way to ask for the missing page. The offset is still 10,
    // since the failed answer added no rows.
    tapTag(list, FactionListLayer::kPreviousTag);
    tapTag(list, FactionListLayer::kNextTag);
    ASSERT_EQ(requestCount(), sent + 1);
    EXPECT_EQ(Hex(lastBody()), Hex(request(20).i32(10).i8(10).bytes())) << "page 2 asked for again";
    answer(listPage(25, rows(11, 10)));
    // A late duplicate of page 2 is dropped.
    deliver(list, listPage(25, rows(11, 10)));
    // Two pages of ten make 20. Had the duplicate been added, there would be 30 rows, and page 3
    // would show the factions of page 2.
    EXPECT_EQ(list->pages().rows().size(), 20u);
    EXPECT_EQ(column(list, FactionListLayer::kNameTag)[0], "F11");

    list = open(FactionListLayer::create());
    // The largest int is a total of 2147483647: 214748364 full pages and one more for the seven
    // left over. Adding to the total before dividing by ten would overflow.
    answer(listPage(0x7FFFFFFF, rows(1, 10)));
    EXPECT_EQ(list->pages().pageCount(), 214748365);
}

// ---- Form --------------------------------------------------------------------------------------

TEST_F(FactionScreens, SearchReadsTheLeadingDigits) {
    // Reading stops at the first character that is not a digit, so "123abc" gives 123. Without a
    // leading digit the result is 0, which covers "-5" as well, and a number too large for an int
    // becomes 2147483647.
    const struct {
        std::string typed;
        int sent;
    } cases[] = {{"123abc", 123}, {"007", 7}, {"abc", 0}, {"-5", 0}, {"99999999999", 2147483647}};
    for (const auto& c : cases) EXPECT_EQ(CreateFactionLayer::searchNumber(c.typed), c.sent) << c.typed;

    CreateFactionLayer* form = CreateFactionLayer::create();
    // The form's kind is set before it opens, as its hint and its button depend on it.
    form->setCSType(kSearchFaction);
    open(form);
    EXPECT_EQ(form->box()->text(), LoadText(354));
    const size_t sent = requestCount();
    tap(FindFrame(form, "menushoushuo.png"));
    frames(1);
    // The box still holds the hint, so the search shows that text as a message and sends nothing.
    EXPECT_EQ(requestCount(), sent) << "the hint is never sent";
    EXPECT_EQ(messageText(form), LoadText(354));
    hideMessageOf(form);
    form->box()->setText("42x");
    tap(FindFrame(form, "menushoushuo.png"));
    frames(1);
    EXPECT_EQ(Hex(lastBody()), Hex(request(25).i32(42).bytes()));
    answer(AnswerBuilder(1025, 3).bytes());
    EXPECT_EQ(messageText(form), LoadText(366));
    hideMessageOf(form);
    // The failed search has left "42x" in the box, so the same number is asked for a second time.
    tap(FindFrame(form, "menushoushuo.png"));
    frames(1);
    answer(hallAnswer({}));
    FactionMessageLayer* hall = screen<FactionMessageLayer>();
    ASSERT_NE(hall, nullptr);
    // The answer itself carries faction 7, the default of HallFields. The hall must open with the
    // 42 that was searched for and not with the id from the answer.
    EXPECT_EQ(hall->factionId(), 42);
    EXPECT_EQ(hall->viewer(), kFactionVisitor);
}

TEST_F(FactionScreens, FoundingSendsTheNameAndItsOkLeadsBackToTheEntry) {
    CreateFactionLayer* form = CreateFactionLayer::create();
    form->setCSType(kCreateFaction);
    open(form);
    EXPECT_NE(FindText(form, "At most 6 characters."), nullptr);
    form->box()->beginEditing();
    EXPECT_EQ(form->box()->text(), "") << "editing clears the hint";
    form->box()->setText("Iron");
    shoot("faction_found");
    tap(FindFrame(form, "createbang.png"));
    frames(1);
    EXPECT_EQ(Hex(lastBody()), Hex(request(21).str("Iron").bytes()));
    // Status 6 refuses the name but keeps the form, so the button can be tapped again.
    answer(AnswerBuilder(1021, 6).bytes());
    EXPECT_EQ(messageText(form), LoadText(344));
    hideMessageOf(form);
    tap(FindFrame(form, "createbang.png"));
    frames(1);
    answer(AnswerBuilder(1021, 0).bytes());
    EXPECT_EQ(messageText(form), LoadText(345));
    // Success does not change the screen by itself. Only the tap on the box's button leads back to
    // the entry, which then asks for the new faction.
    EXPECT_EQ(screen<CreateFactionLayer>(), form) << "the box is confirmed first";
    tapMessageButton(form, 0);
    EXPECT_NE(screen<FactionLoginLayer>(), nullptr);
}

TEST_F(FactionScreens, ALongNoticeFitsItsRequest) {
    // Two session strings of 60 characters and a notice of 50 make 170 characters of text in one
    // request. The comparison of the whole body shows that none of it is cut off.
    UserInfo::qelId = std::string(60, 'q');
    UserInfo::token = std::string(60, 't');
    CreateFactionLayer* form = CreateFactionLayer::create();
    form->setCSType(kEditNotice);
    open(form);
    EXPECT_NE(FindText(form, "At most 50 characters."), nullptr);
    const std::string notice(50, 'n');
    form->box()->setText(notice);
    tap(FindFrame(form, "xiugai.png"));
    frames(1);
    // request() would write the fixed session strings, so the expected body is built here from the
    // long ones in UserInfo.
    AnswerBuilder expected(180, 0);
    expected.str(UserInfo::qelId).str(UserInfo::token).str(notice);
    EXPECT_EQ(Hex(lastBody()), Hex(expected.bytes()));
    answer(AnswerBuilder(1180, 3).bytes());
    EXPECT_EQ(messageText(form), LoadText(371));
}

// ---- Hall --------------------------------------------------------------------------------------

TEST_F(FactionScreens, TheHallShowsTheFactionAndItsSkillSlots) {
    HallFields h;
    h.skills = 0;
    // -101 is the first id that is shown as 0. The second hall below takes -100, the last one that
    // is shown as it is.
    h.id = -101;
    FactionMessageLayer* hall = openHall(kFactionLeader, h);
    ASSERT_TRUE(hall->hasInfo());
    EXPECT_EQ(hall->getChildByTag(FactionMessageLayer::kNumberTag)->inspectText(), "0") << "below -100 shows 0";
    EXPECT_NE(FindText(hall, "Anna"), nullptr);
    EXPECT_NE(FindText(hall, "3/30"), nullptr);
    EXPECT_NE(FindText(hall, "250"), nullptr);
    EXPECT_NE(FindText(hall, "2" + LoadText(0)), nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(
            FindNode(item(hall, 80 + i), [](stage::Node* n) { return !n->inspectFrame().empty(); })->inspectFrame(),
            "wenhao.png")
            << i;
    // Slot i has tag 80 + i and its selection mark has 90 + i. Tapping 83 therefore selects skill
    // 3, shows mark 93 and leaves mark 90 hidden.
    tapTag(hall, 83);
    EXPECT_EQ(hall->selectedSkill(), 3) << "a question mark still selects";
    EXPECT_TRUE(hall->getChildByTag(93)->isVisible());
    EXPECT_FALSE(hall->getChildByTag(90)->isVisible());
    // The skill records of the slots start at 24, so slot 3 uses record 27.
    const SkillRecord* record = Singleton<SkillConfiguration>::getInstance()->getSysConf(27);
    ASSERT_NE(record, nullptr);
    // The effect text is a pattern that is filled in with the record's base value.
    EXPECT_EQ(hall->getChildByTag(FactionMessageLayer::kDescriptionTag)->inspectText(),
              SafeFormat(record->effect, {record->base}));

    // Nine skills are more than the hall has slots for. All five must show their icons, and no
    // sixth one with tag 85 may appear.
    h.skills = 9;
    h.id = -100;
    hall = openHall(kFactionMember, h);
    EXPECT_EQ(hall->getChildByTag(FactionMessageLayer::kNumberTag)->inspectText(), "-100");
    EXPECT_EQ(items(hall, 85).size(), 0u) << "only five slots";
    for (int i = 0; i < 5; ++i) {
        const SkillRecord* r = Singleton<SkillConfiguration>::getInstance()->getSysConf(24 + i);
        ASSERT_NE(r, nullptr);
        EXPECT_NE(FindFrame(item(hall, 80 + i), r->icon), nullptr) << i;
    }
    shoot("faction_hall_member");
}

TEST_F(FactionScreens, SlotsWithoutASkillRecordShowAQuestionMarkAndNoDescription) {
    // Deleting the instance and clearing its pointer makes the next getInstance() create an empty
    // one. Without the reset to null, it would go on using the deleted object.
    delete Singleton<SkillConfiguration>::t;
    Singleton<SkillConfiguration>::t = nullptr;
    ASSERT_EQ(Singleton<SkillConfiguration>::getInstance()->size(), 0u);
    HallFields h;
    // With five skills each slot should have an icon, so the question marks can come only from the
    // missing records.
    h.skills = 5;
    FactionMessageLayer* hall = openHall(kFactionLeader, h);
    for (int i = 0; i < 5; ++i) EXPECT_NE(FindFrame(item(hall, 80 + i), "wenhao.png"), nullptr) << i;
    tapTag(hall, 82);
    EXPECT_EQ(hall->selectedSkill(), 2);
    EXPECT_TRUE(hall->getChildByTag(92)->isVisible());
    // The slot can still be selected, but without a record the description stays empty and nothing
    // is read through a null pointer.
    EXPECT_EQ(hall->getChildByTag(FactionMessageLayer::kDescriptionTag)->inspectText(), "");
    // The instance is static and outlives this test, so it is filled again and not left empty for
    // whatever runs next.
    Singleton<SkillConfiguration>::getInstance()->loadSysConf("SkillData.data");
}

TEST_F(FactionScreens, EachViewerHasItsOwnMenu) {
    FactionMessageLayer* hall = openHall(kFactionLeader);
    tapTag(hall, FactionMessageLayer::kLeaderMenuTag);
    ASSERT_NE(hall->popup(), nullptr);
    // The order is compared along with the items, from top to bottom. The leader gets six items
    // and the member four, and the two menus share three of their images.
    EXPECT_EQ(popupItems(hall->popup()), (std::vector<std::string>{"bangmenu3.png", "bangmenu6.png", "bangmenu1.png",
                                                                   "bangmenu2.png", "bangmenu5.png", "bangmenu4.png"}));
    shoot("faction_hall_leader_menu");
    // This item only closes the menu: the pop-up is gone and the hall stays.
    tap(FindFrame(hall->popup(), "bangmenu4.png"));
    frames(1);
    EXPECT_EQ(hall->popup(), nullptr);

    hall = openHall(kFactionMember);
    EXPECT_EQ(item(hall, FactionMessageLayer::kLeaderMenuTag), nullptr);
    tapTag(hall, FactionMessageLayer::kMemberMenuTag);
    EXPECT_EQ(popupItems(hall->popup()),
              (std::vector<std::string>{"bangmenu3.png", "bangmenu6.png", "bangmenu7.png", "bangmenu4.png"}));
    // Quit: confirmed, sent without an overlay; a refusal leaves the hall as it is.
    tap(FindFrame(hall->popup(), "bangmenu7.png"));
    frames(1);
    EXPECT_EQ(messageText(hall), LoadText(358));
    tapMessageButton(hall, 1);
    // The button with index 1 confirms, and only then is the request sent. Opening the question
    // sends nothing.
    EXPECT_EQ(Hex(lastBody()), Hex(request(26).bytes()));
    EXPECT_EQ(hall->getChildByTag(BaseLayer::kWaitingTag), nullptr);
    answer(AnswerBuilder(1026, 1).bytes());
    EXPECT_EQ(screen<FactionMessageLayer>(), hall);
    // The refusal has closed the menu and the question, so the whole way is taken again for the
    // answer that succeeds.
    tapTag(hall, FactionMessageLayer::kMemberMenuTag);
    tap(FindFrame(hall->popup(), "bangmenu7.png"));
    frames(1);
    tapMessageButton(hall, 1);
    answer(AnswerBuilder(1026, 0).bytes());
    EXPECT_NE(screen<FactionLoginLayer>(), nullptr);

    // The faction boss from the member menu.
    hall = openHall(kFactionMember);
    tapTag(hall, FactionMessageLayer::kMemberMenuTag);
    tap(FindFrame(hall->popup(), "bangmenu6.png"));
    frames(1);
    ChallengeBossLayer* boss = screen<ChallengeBossLayer>();
    ASSERT_NE(boss, nullptr);
    EXPECT_TRUE(boss->factionBoss());
    // The boss screen's own request is answered before its back button is used.
    answer(AnswerBuilder(1003, 0).i8(0).bytes());
    tap(FindFrame(boss, "fanhui.png"));
    frames(1);
    EXPECT_NE(screen<FactionLoginLayer>(), nullptr) << "the faction boss leads back to the faction entry";

    // A visitor asks to join at once.
    hall = openHall(kFactionVisitor);
    EXPECT_EQ(item(hall, FactionMessageLayer::kMemberMenuTag), nullptr);
    tapTag(hall, FactionMessageLayer::kJoinTag);
    // A visitor gets no pop-up and no question: one tap sends the request with the hall's faction
    // id, 7.
    EXPECT_EQ(Hex(lastBody()), Hex(request(22).i32(7).bytes()));
    answer(AnswerBuilder(1022, 4).bytes());
    EXPECT_EQ(messageText(hall), LoadText(357));
    hideMessageOf(hall);
    tap(FindFrame(hall, "fanhui.png"));
    frames(1);
    EXPECT_NE(screen<FactionListLayer>(), nullptr);
}

TEST_F(FactionScreens, TheRankingsViewersBackRemovesTheOverlayOnly) {
    MainLayer* below = showHub();
    resetNet(); // the hub's own requests stay unanswered
    MaskLayer* overlay = MaskLayer::create();
    FactionMessageLayer* hall = FactionMessageLayer::create();
    // The id and the viewer are set before the overlay is added to the running hub, because the
    // hall asks for its faction once it is on screen.
    hall->setFactionID(7, kFactionRankingVisitor);
    overlay->addChild(hall);
    below->addChild(overlay, 5);
    frames(1);
    answer(hallAnswer({}));
    EXPECT_NE(item(hall, FactionMessageLayer::kJoinTag), nullptr);
    tap(FindFrame(hall, "fanhui.png"));
    frames(1);
    EXPECT_EQ(screen<MainLayer>(), below) << "no scene change";
    // The hall itself must be gone from the tree, while a mask may remain if it is hidden. That is
    // why the second search looks at visible masks only.
    EXPECT_EQ(FindNode(below, [](stage::Node* n) { return dynamic_cast<FactionMessageLayer*>(n) != nullptr; }),
              nullptr);
    EXPECT_EQ(FindNode(below, [](stage::Node* n) { return dynamic_cast<MaskLayer*>(n) != nullptr && n->isVisible(); }),
              nullptr);
    // Nothing of the overlay takes touches any more: no mask claims them, no hall button sends.
    auto maskTouches = [this] {
        return std::count(logLines().begin(), logLines().end(), std::string("touch handle by Mask Layer"));
    };
    const auto claimed = maskTouches();
    const size_t sent = requestCount();
    tapAt(100, 36);
    frames(1);
    EXPECT_EQ(maskTouches(), claimed);
    EXPECT_EQ(requestCount(), sent);
}

// ---- Applications and members ------------------------------------------------------------------

TEST_F(FactionScreens, NoApplicationsAndAnAcceptanceStartsAgainAtPageOne) {
    FactionApplyLayer* apply = open(FactionApplyLayer::create());
    EXPECT_EQ(Hex(lastBody()), Hex(request(23).i32(0).i8(10).bytes()));
    // The answer ends after a total of 0, without the byte for the row count. The screen must show
    // an empty page and not fail on the short answer.
    answer(AnswerBuilder(1023, 0).i32(0).bytes());
    EXPECT_EQ(pageLabel(apply), "1/1");
    EXPECT_EQ(apply->pages().rowsShown(), 0);

    apply = open(FactionApplyLayer::create());
    // The builder is kept in a variable because the same first page is needed again after the
    // acceptance. Twelve applicants make one full page and a second one with two rows.
    AnswerBuilder first(1023, 0);
    first.i32(12).i8(10);
    for (int i = 0; i < 10; ++i) first.str("a-" + std::to_string(i)).str("A" + std::to_string(i)).i32(3).str("12-25");
    answer(first.bytes());
    EXPECT_EQ(pageLabel(apply), "1/2");
    tapTag(apply, FactionApplyLayer::kNextTag);
    answer(AnswerBuilder(1023, 0)
               .i32(12)
               .i8(2)
               .str("a-10")
               .str("A10")
               .i32(4)
               .str("12-25")
               .str("a-11")
               .str("A11")
               .i32(4)
               .str("12-25")
               .bytes());
    EXPECT_EQ(column(apply, FactionApplyLayer::kNoteTag)[1], "12-25");
    // The touch is on the second row of page 2, so the request further down must name a-11 and not
    // a-1.
    touchRow(1);
    ASSERT_NE(apply->popup(), nullptr);
    EXPECT_EQ(popupItems(apply->popup()),
              (std::vector<std::string>{"bangmenu8.png", "bangmenu9.png", "chakan.png", "fanhui01.png"}));
    shoot("faction_applications");
    tap(FindFrame(apply->popup(), "bangmenu8.png"));
    frames(1);
    // The byte after the applicant's id is the decision, and 1 accepts.
    EXPECT_EQ(Hex(lastBody()), Hex(request(24).str("a-11").i8(1).bytes()));
    answer(AnswerBuilder(1024, 0).bytes());
    EXPECT_EQ(messageText(apply), LoadText(368));
    // An accepted applicant leaves the list and the later rows move up, so the rows received
    // before no longer fit their pages. The screen returns to page 1 and asks anew.
    EXPECT_EQ(apply->pages().pageShown(), 1);
    EXPECT_EQ(Hex(lastBody()), Hex(request(23).i32(0).i8(10).bytes())) << "the list from its first page";
    answer(first.bytes());
    hideMessageOf(apply);
    tapTag(apply, FactionApplyLayer::kNextTag);
    // Page 2 was received once before the acceptance. Asking for it again shows that the old rows
    // were dropped.
    EXPECT_EQ(Hex(lastBody()), Hex(request(23).i32(10).i8(10).bytes()));
}

TEST_F(FactionScreens, TwentyMembersInThreePagesAndTheExpelIsTheLeadersOnly) {
    FactionYQLayer* members = FactionYQLayer::create();
    // The second argument tells whether the viewer leads the faction. It decides below whether the
    // expel item is in the pop-up.
    members->setFactionID(7, false);
    open(members);
    EXPECT_EQ(Hex(lastBody()), Hex(request(28).i32(7).i32(0).i8(10).bytes()));
    // Fifteen rows come in one answer. Ten are shown and the other five are kept, so Next shows
    // them as page 2 without waiting for an answer.
    answer(memberPage(20, 15, 0, 15));
    EXPECT_EQ(members->pages().rowsShown(), 10) << "fifteen announced, ten shown";
    EXPECT_EQ(pageLabel(members), "1/3");
    tapTag(members, FactionYQLayer::kNextTag);
    EXPECT_EQ(members->pages().pageShown(), 2) << "page 2 from the fifteen received";
    EXPECT_EQ(filled(members, FactionYQLayer::kNameTag), 5);

    members = FactionYQLayer::create();
    members->setFactionID(7, false);
    open(members);
    answer(memberPage(20, 10));
    tapTag(members, FactionYQLayer::kNextTag);
    EXPECT_EQ(Hex(lastBody()), Hex(request(28).i32(7).i32(10).i8(10).bytes()));
    answer(memberPage(20, 10, 10));
    // All twenty members have been received by now, so the step to page 3 must send nothing.
    const size_t sent = requestCount();
    tapTag(members, FactionYQLayer::kNextTag);
    // Twenty members are expected to make three pages and not two; the third has no rows.
    EXPECT_EQ(pageLabel(members), "3/3");
    EXPECT_EQ(filled(members, FactionYQLayer::kNameTag), 0) << "the third page is empty";
    EXPECT_EQ(requestCount(), sent);
    touchRow(0);
    EXPECT_EQ(members->popup(), nullptr) << "no row there";
    tapTag(members, FactionYQLayer::kPreviousTag);
    // Back on page 2, the row with index 3 is member 10 + 3, so the add-friend request names m-13.
    touchRow(3);
    ASSERT_NE(members->popup(), nullptr);
    EXPECT_EQ(popupItems(members->popup()),
              (std::vector<std::string>{"tiaozhan.png", "menuaddfriend.png", "chakan.png", "fanhui01.png"}))
        << "no expel for a member";
    tap(FindFrame(members->popup(), "menuaddfriend.png"));
    frames(1);
    EXPECT_EQ(Hex(lastBody()), Hex(request(46).str("m-13").bytes()));
    answer(AnswerBuilder(1046, 0).i8(1).bytes());
    EXPECT_NE(FindText(members, LoadText(261)), nullptr) << "the add-friend popup over the list says so";
    // The add-friend pop-up lies over the list. It is closed first, so that the next touch reaches
    // the row again.
    tap(FindFrame(members, "btn_msgsuccess.png"));
    frames(1);
    touchRow(3);
    tap(FindFrame(members->popup(), "chakan.png"));
    frames(1);
    // The character screen is searched for among the members screen's own nodes, because it opens
    // over the list and does not replace the screen.
    EXPECT_NE(FindNode(members, [](stage::Node* n) { return dynamic_cast<RoleLayer*>(n) != nullptr; }), nullptr);

    FactionYQLayer* led = FactionYQLayer::create();
    led->setFactionID(7, true);
    open(led);
    answer(memberPage(3, 3));
    touchRow(1);
    // The leader's pop-up is the member's with the expel item added before the last one.
    EXPECT_EQ(popupItems(led->popup()), (std::vector<std::string>{"tiaozhan.png", "menuaddfriend.png", "chakan.png",
                                                                  "bangmenu10.png", "fanhui01.png"}));
    shoot("faction_members_leader");
    tap(FindFrame(led->popup(), "bangmenu10.png"));
    frames(1);
    EXPECT_EQ(messageText(led), LoadText(373));
    // As with leaving the faction, the expulsion is sent only after the question is confirmed.
    tapMessageButton(led, 1);
    EXPECT_EQ(Hex(lastBody()), Hex(request(27).str("m-1").bytes()));
    answer(AnswerBuilder(1027, 0).bytes());
    EXPECT_EQ(messageText(led), LoadText(46));
    // The member list also starts again at its first page, because the expelled member's row would
    // otherwise stay and the later rows would be one place off.
    EXPECT_EQ(Hex(lastBody()), Hex(request(28).i32(7).i32(0).i8(10).bytes())) << "the list from its first page";
}

} // namespace
} // namespace factiontest
