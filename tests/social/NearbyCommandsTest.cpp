// Nearby players on the game server over loopback HTTP: places stored per player (80), the players
// near a place among those seen within a day, nearest first (81), computer fighters around a lone
// player, and the places refused.
#include "ServerTestSupport.h"

#include <algorithm>

#include "server/ServerContext.h"
#include "server/storage/Database.h"

namespace kav::server::testing {
namespace {

class NearbyServer : public ServerFixture {
protected:
    // Registering gives only an account and a session. Places are stored by character id, so a
    // character has to be made as well.
    Login player(const std::string& name) {
        Login who = quickRegister();
        createCharacter(who, name);
        return who;
    }
    // The coordinates travel as text, which lets a test send things that are not numbers. The
    // status is the result. The command is checked here, so a request answered by the general
    // error cannot use this helper.
    int place(const Login& who, const std::string& lat, const std::string& lon) {
        auto answer = send(Target::Game, 80, sessionFields(who, {str(lat), str(lon)}));
        EXPECT_EQ(answer->GetCommand(), 1080);
        return answer->GetStatus();
    }
    // Only the names are kept, but each field has to be read, since nothing separates them and a
    // skipped one would shift the rest.
    std::vector<std::string> near(const Login& who) {
        auto answer = send(Target::Game, 81, sessionFields(who));
        EXPECT_EQ(answer->GetCommand(), 1081);
        ReadBuffer& in = *answer->GetBuffer();
        std::vector<std::string> names;
        const int n = in.GetChar();
        for (int i = 0; i < n; ++i) {
            in.GetString();
            names.push_back(in.GetString());
            in.GetChar();
            in.GetChar();
            for (int k = 0; k < 4; ++k) in.GetShort();
            in.GetInt();
            in.GetInt();
            in.GetString();
        }
        EXPECT_FALSE(in.HasFailed());
        return names;
    }
    // Moves one player's time back in the store instead of moving the clock, so the others stay
    // recent.
    void age(const std::string& name, int64_t seconds) {
        auto db = Database::open(databasePath(dataDir.string()));
        Transaction tx(*db);
        db->query(
              "UPDATE character_places SET seen_at = seen_at - ?2 WHERE character_id = (SELECT id FROM characters "
              "WHERE name = ?1)")
            .bind(1, name)
            .bind(2, seconds)
            .run();
        tx.commit();
    }
};

TEST_F(NearbyServer, PlayersNearAndSeenRecentlyComeNearestFirst) {
    // From Ann, Cy is 0.001 degrees away, Bob 0.05 and Far almost nine. Old stands exactly where
    // Ann does, so only his two days of age can keep him out.
    Login ann = player("Ann"), bob = player("Bob"), cy = player("Cy"), far = player("Far"), old = player("Old");
    ASSERT_EQ(place(ann, "48.8500", "2.3500"), 0);
    ASSERT_EQ(place(bob, "48.9000", "2.3500"), 0);
    ASSERT_EQ(place(cy, "48.8510", "2.3490"), 0);
    ASSERT_EQ(place(far, "40.0", "2.35"), 0);
    ASSERT_EQ(place(old, "48.85", "2.35"), 0);
    age("Old", 2 * 24 * 60 * 60);
    EXPECT_EQ(near(ann), (std::vector<std::string>{"Cy", "Bob"}));
    // A new place replaces the old one.
    ASSERT_EQ(place(bob, "40.0001", "2.35"), 0);
    // Bob now stands 0.0001 degrees from Far, so he leaves Ann's list and appears in Far's.
    EXPECT_EQ(near(ann), (std::vector<std::string>{"Cy"}));
    EXPECT_EQ(near(far), (std::vector<std::string>{"Bob"}));
}

TEST_F(NearbyServer, ALonePlayerFindsComputerFightersAroundHim) {
    Login ann = player("Ann");
    EXPECT_TRUE(near(ann).empty()) << "no place sent yet";
    ASSERT_EQ(place(ann, "-33.86", "151.21"), 0);
    const std::vector<std::string> first = near(ann);
    EXPECT_GE(first.size(), 3u);
    // Asking again must not make new fighters or reorder them.
    EXPECT_EQ(near(ann), first) << "the same fighters stay";
    Login bob = player("Bob");
    ASSERT_EQ(place(bob, "-33.861", "151.211"), 0);
    const std::vector<std::string> withBob = near(ann);
    // Bob is searched for rather than expected at an index, because computer fighters may still be
    // listed beside him.
    EXPECT_NE(std::find(withBob.begin(), withBob.end(), "Bob"), withBob.end());
}

TEST_F(NearbyServer, PlacesThatAreNotPlacesAreRefused) {
    Login ann = player("Ann");
    struct Case {
        const char* lat;
        const char* lon;
    } bad[] = {{"", "2"}, {"abc", "2"}, {"91", "2"}, {"1", "-181"}, {"1e400", "2"}, {"nan", "2"}, {"1 ", "2"}};
    // The cases cover empty text, letters, a latitude above 90, a longitude below -180, a number
    // too large for a double, NaN, which simple range comparisons can let through, and a trailing
    // blank that a parser stopping early would accept.
    for (const Case& c : bad) EXPECT_EQ(place(ann, c.lat, c.lon), 2) << c.lat << "," << c.lon;
    // A string of 65 characters is refused with the general error, command 0, not with status 2 of
    // 1080, so place() cannot be used.
    auto tooLong = send(Target::Game, 80, sessionFields(ann, {str(std::string(65, '1')), str("2")}));
    EXPECT_EQ(tooLong->GetCommand(), 0);
    EXPECT_TRUE(near(ann).empty());
}

} // namespace
} // namespace kav::server::testing
