// End to end between players: one `kav server` and two driven programs against it, each a player
// who has played before. Both open the nearby players from the hub; each host answers the location
// request with a place a few hundred metres from the other's, and each sees the other among the
// cards. Screenshots of both sides land in screens/.
#include <gtest/gtest.h>


#include "EntryPath.h"
#include "StandInServers.h"

namespace e2e {
namespace {

constexpr int kNearbyButton = 13;
constexpr int kPlace = 80, kPlaceAnswer = 1080, kNearAnswer = 1081;

bool shows(const json& tree, const std::string& text) {
    return tree.is_object() && tree.contains("tree") && findNode(tree["tree"], withText(text)) != nullptr;
}

class NearbyTwoPlayers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(serverData.path().empty());
        server = std::make_unique<StandInServers>(serverData.path());
        ASSERT_TRUE(server->started());
        ASSERT_FALSE(server->accountUrl().empty()) << "kav server tells its account address first";
        accountUrl = server->accountUrl();
        ASSERT_NO_FATAL_FAILURE(enterHubAsPlayer(alpha, dataA.path(), whoA, accountUrl));
        ASSERT_NO_FATAL_FAILURE(enterHubAsPlayer(bravo, dataB.path(), whoB, accountUrl));
    }
    void TearDown() override {
        for (auto* kav : {&alpha, &bravo})
            if (*kav) (*kav)->quit();
        if (server) {
            EXPECT_EQ(server->stop(30).value_or(-1), 0);
        }
    }
    // Hub -> nearby players; the host answers with the place; the list comes.
    void openNearby(KavDrive& kav, const std::string& lat, const std::string& lon) {
        kav.takeNet();
        kav.expectOk({{"cmd", "tap"}, {"tag", kNearbyButton}});
        kav.settle();
        ASSERT_EQ(kav.screen(), "NearUserLayer");
        kav.expectOk({{"cmd", "host-call"}, {"name", "getLocationJNI"}, {"args", {lat, lon}}});
        kav.settle();
        std::vector<json> net = kav.takeNet();
        ASSERT_NE(expectSent(net, kPlace), nullptr);
        ASSERT_NE(expectAnswered(net, kPlaceAnswer), nullptr);
        ASSERT_NE(expectAnswered(net, kNearAnswer), nullptr);
    }
    void back(KavDrive& kav) {
        kav.expectOk({{"cmd", "tap"}, {"frame", "fanhui.png"}});
        kav.settle();
        ASSERT_EQ(kav.screen(), "MainLayer");
    }

    TempFolder serverData{"kav-e2e-nearby-server"};
    TempFolder dataA{"kav-e2e-nearby-a"}, dataB{"kav-e2e-nearby-b"};
    std::unique_ptr<StandInServers> server;
    std::string accountUrl;
    std::unique_ptr<KavDrive> alpha, bravo;
    Newcomer whoA, whoB;
};

TEST_F(NearbyTwoPlayers, EachSeesTheOther) {
    ASSERT_NO_FATAL_FAILURE(openNearby(*alpha, "59.3293", "18.0686"));
    alpha->shot("e2e-nearby-alpha-alone");
    ASSERT_NO_FATAL_FAILURE(openNearby(*bravo, "59.3320", "18.0650"));
    EXPECT_TRUE(shows(bravo->tree(), whoA.nickName)) << "Bravo sees Alpha";
    bravo->shot("e2e-nearby-bravo");
    // Alpha's list is kept for five minutes: he comes back after that and sees Bravo.
    ASSERT_NO_FATAL_FAILURE(back(*alpha));
    alpha->advance(301);
    alpha->settle();
    ASSERT_NO_FATAL_FAILURE(openNearby(*alpha, "59.3293", "18.0686"));
    EXPECT_TRUE(shows(alpha->tree(), whoB.nickName)) << "Alpha sees Bravo";
    alpha->shot("e2e-nearby-alpha");
}

} // namespace
} // namespace e2e
