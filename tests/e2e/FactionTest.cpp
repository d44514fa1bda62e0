// End to end between two players on one `kav server`: A founds a faction, B finds it in the list
// and asks to join, A accepts him from the applications, B comes into the hall as a member, and A
// expels him from the member list; B is then free again.
#include <gtest/gtest.h>

#include <string>

#include "EntryPath.h"
#include "StandInServers.h"

namespace e2e {
namespace {

// The hub's social building and its faction entry.
constexpr int kSocialBuilding = 2, kFactionEntry = 32;
// The entry's buttons, the hall's bottom-left buttons and its faction number label.
constexpr int kFoundTag = 50, kJoinListTag = 51;
constexpr int kLeaderMenuTag = 15, kMemberMenuTag = 16, kAskToJoinTag = 17;
constexpr int kNumberTag = 10005;
const std::string kFactionName = "Oaks";

json screenOf(KavDrive& kav) {
    json tree = kav.tree();
    if (!tree.is_object() || !tree.contains("tree") || !tree["tree"].is_object()) return nullptr;
    const json& children = tree["tree"]["children"];
    return children.is_array() && !children.empty() ? children[0] : json();
}

bool shows(KavDrive& kav, const std::function<bool(const json&)>& match) {
    return findNode(screenOf(kav), match) != nullptr;
}

void tapFrame(KavDrive& kav, const std::string& frame) {
    kav.expectOk({{"cmd", "tap"}, {"frame", frame}});
    kav.settle();
}
void tapTag(KavDrive& kav, int tag) {
    kav.expectOk({{"cmd", "tap"}, {"tag", tag}});
    kav.settle();
}
void touch(KavDrive& kav, float x, float y) {
    kav.expectOk({{"cmd", "touch"}, {"x", x}, {"y", y}});
    kav.settle();
}

// The status of the last answer to `command` since the last take, or -1 when none came.
int answerStatus(KavDrive& kav, int command) {
    int status = -1;
    for (const json& e : kav.takeNet())
        if (e.value("type", std::string()) == "completion" && e.value("command", 0) == command + 1000)
            status = e.value("status", -1);
    return status;
}

// Hub → social → faction entry, which answers with the hall or the introduction.
void openFactions(KavDrive& kav) {
    tapTag(kav, kSocialBuilding);
    tapTag(kav, kFactionEntry);
}

TEST(FactionsBetweenPlayers, FoundApplyAcceptSeeTheHallAndExpel) {
    TempFolder serverData("kav-e2e-server"), aData("kav-e2e-leader"), bData("kav-e2e-member");
    StandInServers servers(serverData.path());
    ASSERT_EQ(servers.accountUrl().rfind("http://", 0), 0u) << servers.accountUrl();
    std::unique_ptr<KavDrive> a, b;
    Newcomer aWho, bWho;
    ASSERT_NO_FATAL_FAILURE(enterHubAsPlayer(a, aData.path(), aWho, servers.accountUrl()));
    ASSERT_NO_FATAL_FAILURE(enterHubAsPlayer(b, bData.path(), bWho, servers.accountUrl()));

    // A founds the faction and comes back through the entry into his hall as its leader.
    openFactions(*a);
    ASSERT_EQ(a->screen(), "FactionLoginLayer");
    a->shot("faction-1-introduction");
    tapTag(*a, kFoundTag);
    ASSERT_EQ(a->screen(), "CreateFactionLayer");
    touch(*a, 226, 565);
    a->expectOk({{"cmd", "type"}, {"text", kFactionName}});
    a->takeNet();
    tapFrame(*a, "createbang.png");
    EXPECT_EQ(answerStatus(*a, 21), 0);
    a->shot("faction-2-founded");
    tapFrame(*a, "btn_msgsuccess.png");
    ASSERT_EQ(a->screen(), "FactionMessageLayer");
    EXPECT_TRUE(shows(*a, withText(kFactionName)));
    EXPECT_TRUE(shows(*a, withTag(kLeaderMenuTag)));
    a->shot("faction-3-leader-hall");
    const json hall = screenOf(*a);
    const json* number = findNode(hall, withTag(kNumberTag));
    ASSERT_NE(number, nullptr);
    const std::string factionNumber = (*number).value("text", std::string());
    EXPECT_FALSE(factionNumber.empty());

    // B finds it in the list, looks at its hall and asks to join.
    openFactions(*b);
    ASSERT_EQ(b->screen(), "FactionLoginLayer");
    tapTag(*b, kJoinListTag);
    ASSERT_EQ(b->screen(), "FactionListLayer");
    EXPECT_TRUE(shows(*b, withText(kFactionName)));
    b->shot("faction-4-list");
    touch(*b, 100, 600);
    ASSERT_EQ(b->screen(), "FactionMessageLayer");
    EXPECT_TRUE(shows(*b, withTag(kAskToJoinTag)));
    b->takeNet();
    tapTag(*b, kAskToJoinTag);
    EXPECT_EQ(answerStatus(*b, 22), 0);
    b->shot("faction-5-asked");
    tapFrame(*b, "btn_msgsuccess.png");

    // A accepts him from the applications.
    tapTag(*a, kLeaderMenuTag);
    a->shot("faction-6-leader-menu");
    tapFrame(*a, "bangmenu2.png");
    ASSERT_EQ(a->screen(), "FactionApplyLayer");
    EXPECT_TRUE(shows(*a, withText(bWho.nickName)));
    touch(*a, 100, 600);
    a->shot("faction-7-application");
    a->takeNet();
    tapFrame(*a, "bangmenu8.png");
    EXPECT_EQ(answerStatus(*a, 24), 0);
    tapFrame(*a, "btn_msgsuccess.png");
    EXPECT_FALSE(shows(*a, withText(bWho.nickName))) << "answered, the list is empty again";

    // B comes back through the entry into the hall, now as a member.
    tapFrame(*b, "fanhui.png");
    ASSERT_EQ(b->screen(), "FactionListLayer");
    tapFrame(*b, "fanhui.png");
    ASSERT_EQ(b->screen(), "FactionMessageLayer");
    EXPECT_TRUE(shows(*b, withTag(kMemberMenuTag)));
    EXPECT_FALSE(shows(*b, withTag(kAskToJoinTag)));
    EXPECT_TRUE(shows(*b, withText("2/30")));
    b->shot("faction-8-member-hall");

    // A expels him from the member list (leader first, B second).
    tapFrame(*a, "fanhui.png");
    ASSERT_EQ(a->screen(), "FactionMessageLayer");
    tapTag(*a, kLeaderMenuTag);
    tapFrame(*a, "bangmenu3.png");
    ASSERT_EQ(a->screen(), "FactionYQLayer");
    EXPECT_TRUE(shows(*a, withText(bWho.nickName)));
    touch(*a, 100, 600 - 45);
    a->shot("faction-9-member-popup");
    tapFrame(*a, "bangmenu10.png");
    a->takeNet();
    tapFrame(*a, "btn_msgsuccess.png");
    EXPECT_EQ(answerStatus(*a, 27), 0);
    tapFrame(*a, "btn_msgsuccess.png");
    EXPECT_FALSE(shows(*a, withText(bWho.nickName)));
    a->shot("faction-10-expelled");

    // B is free again: his entry shows the introduction.
    tapFrame(*b, "fanhui.png");
    ASSERT_EQ(b->screen(), "MainLayer");
    openFactions(*b);
    ASSERT_EQ(b->screen(), "FactionLoginLayer");
    EXPECT_TRUE(shows(*b, withTag(kFoundTag)));
    EXPECT_EQ(a->quit(), 0);
    EXPECT_EQ(b->quit(), 0);
}

} // namespace
} // namespace e2e
