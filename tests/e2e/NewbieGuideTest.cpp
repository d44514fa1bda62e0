// End to end on the driven program against its embedded servers: a newcomer plays the whole
// guided start, from the first story dialogue to the closing gift, touching only where the guide's
// hand points (the hole of each guide layer, read from the tree) and the OK of the boxes that
// close a step; then a second run of the program on the same data shows no guide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EntryPath.h"

namespace e2e {
namespace {

constexpr int kHoleTag = 1102; // the guide layer's hole
constexpr int kGiftTag = 1100; // the dialogue's gift box
constexpr int kMessageBoxTag = 40000;
// What the guide is made of: seventeen highlighted touches, six dialogues, three boss fights.
constexpr int kGuideTouches = 17;
constexpr int kDialogues = 6;
constexpr int kBossFights = 3;
constexpr int kMaxRounds = 800;
// The touches at which the hand first points on the boss screen and on the skill screen.
constexpr int kFirstBossTouch = 4, kFirstSkillTouch = 12;
const char* const kClosingText = "The gift is in your pack. Good luck!";

struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
    double midX() const { return x + w / 2; }
    double midY() const { return y + h / 2; }
};

Rect rectOf(const json& node) {
    const json& r = node["rect"];
    return Rect{r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>()};
}

void touch(KavDrive& kav, const Rect& r) { kav.expectOk({{"cmd", "touch"}, {"x", r.midX()}, {"y", r.midY()}}); }

int countRequests(const std::vector<json>& events, int command) {
    int n = 0;
    for (const json& e : events)
        if (e.value("type", std::string()) == "request" && e.value("command", -1) == command) ++n;
    return n;
}

TEST(NewbieGuide, ANewcomerPlaysTheWholeGuideByTheHandAndARelaunchShowsNoGuide) {
    TempFolder data{"kav-e2e"};
    ASSERT_FALSE(data.path().empty());
    Newcomer who;
    int touches = 0, dialogues = 0, settlements = 0, gifts = 0;
    {
        KavDrive kav(data.path());
        ASSERT_NO_FATAL_FAILURE(enterHubAsNewcomer(kav, who));
        bool inDialogue = false, inSettlement = false, finished = false;
        std::string lastHole;
        int repeats = 0;
        for (int round = 0; round < kMaxRounds && !finished; ++round) {
            kav.settle();
            json tree = kav.tree();
            ASSERT_TRUE(tree.is_object());
            const json& root = tree["tree"];

            const json* gift = findNode(root, withTag(kGiftTag));
            const bool typing = findNode(root, withClass("typewriteNode")) != nullptr && !gift;
            if (typing) {
                if (!inDialogue) {
                    // The picture once the first line or two have been typed.
                    ++dialogues;
                    kav.advance(3.0);
                    ASSERT_NO_FATAL_FAILURE(kav.shot("guide-dialogue-" + std::to_string(dialogues)));
                }
                inDialogue = true;
                kav.advance(1.0);
                continue;
            }
            inDialogue = false;

            if (gift) {
                const json* ok = findNode(*gift, withFrame("btn_msgsuccess.png"));
                ASSERT_NE(ok, nullptr);
                ++gifts;
                ASSERT_NO_FATAL_FAILURE(kav.shot("guide-gift-" + std::to_string(gifts)));
                touch(kav, rectOf(*ok));
                continue;
            }

            const bool settlement = findNode(root, withClass("FightSettlementLayer")) != nullptr;
            if (settlement && !inSettlement) {
                ++settlements;
                ASSERT_NO_FATAL_FAILURE(kav.shot("guide-settlement-" + std::to_string(settlements)));
            }
            inSettlement = settlement;

            if (const json* hole = findNode(root, withTag(kHoleTag))) {
                ++touches;
                // The boss screen and the skill screen as the hand first points at them.
                if (touches == kFirstBossTouch || touches == kFirstSkillTouch) {
                    EXPECT_EQ(kav.screen(), touches == kFirstBossTouch ? "ChallengeBossLayer" : "SkillLayer");
                    ASSERT_NO_FATAL_FAILURE(kav.shot(touches == kFirstBossTouch ? "guide-bosses" : "guide-skills"));
                }
                // A hole that takes the touch is gone afterwards; the same one again means it did not.
                const std::string where = (*hole)["rect"].dump();
                repeats = where == lastHole ? repeats + 1 : 0;
                lastHole = where;
                ASSERT_LT(repeats, 3) << "the hole at " << where
                                      << " does not take its touch: " << json(childClasses(root["children"][0])).dump()
                                      << " " <<
                    [&] {
                        std::string out;
                        for (const json* g : findNodes(root, withClass("NewbieGuideLayer"), false)) {
                            json copy = *g;
                            copy.erase("children");
                            out += copy.dump() + " ";
                        }
                        return out;
                    }();
                touch(kav, rectOf(*hole));
                continue;
            }
            if (const json* box = findNode(root, withTag(kMessageBoxTag))) {
                const json* ok = findNode(*box, withFrame("btn_msgsuccess.png"));
                ASSERT_NE(ok, nullptr) << "a box the guide cannot close: " << box->dump();
                finished = findNode(*box, withText(kClosingText)) != nullptr;
                if (finished) {
                    ASSERT_NO_FATAL_FAILURE(kav.shot("guide-end"));
                }
                touch(kav, rectOf(*ok));
                continue;
            }
            // A fight playing, a screen waiting for its answer: time goes on.
            kav.advance(0.5);
        }
        ASSERT_TRUE(finished) << "the guide stalled on " << kav.screen() << " after " << touches << " touches, "
                              << dialogues << " dialogues and " << settlements << " fights";
        kav.settle();
        EXPECT_EQ(touches, kGuideTouches);
        EXPECT_EQ(dialogues, kDialogues);
        EXPECT_EQ(settlements, kBossFights);
        EXPECT_EQ(gifts, 2) << "the welcome and the closing gift";
        // The last dialogue lies on the boss screen and holds the new hub.
        json tree = kav.tree();
        const json* last = findNode(tree["tree"], withClass("DialogueLayer"));
        ASSERT_NE(last, nullptr);
        EXPECT_NE(findNode(*last, withClass("MainLayer")), nullptr);

        kav.takeNet();
        const std::vector<json>& net = kav.allNet();
        EXPECT_EQ(countRequests(net, 111), kBossFights);
        EXPECT_EQ(countRequests(net, 48), kBossFights);
        EXPECT_EQ(countRequests(net, 13), 1);
        EXPECT_EQ(countRequests(net, 30), 1);

        const std::string calls = kav.expectOk({{"cmd", "host"}})["calls"].dump();
        EXPECT_NE(calls.find("XINSHOU00"), std::string::npos) << calls;
        EXPECT_NE(calls.find("XINSHOU01"), std::string::npos) << calls;
        ASSERT_EQ(kav.quit(), 0);
    }

    KavDrive again(data.path());
    ASSERT_TRUE(again.started());
    ASSERT_NO_FATAL_FAILURE(enterHubAsReturningPlayer(again, who));
    again.advance(1.0);
    json tree = again.tree();
    EXPECT_EQ(findNode(tree["tree"], withClass("NewbieGuideLayer"), false), nullptr);
    EXPECT_EQ(findNode(tree["tree"], withClass("DialogueLayer"), false), nullptr);
    EXPECT_EQ(again.quit(), 0);
}

} // namespace
} // namespace e2e
