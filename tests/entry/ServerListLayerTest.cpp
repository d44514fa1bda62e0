// The server list: where its rows lie, which rows react, and what choosing each kind of server does.
#include "support/ScreenHarness.h"

#include "scenes/entry/ServerListLayer.h"
#include "scenes/entry/UserRegisterLayer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/MyMenu.h"
#include "stage/text/Label.h"
#include "stage/ui/MenuItem.h"
#include "stage/ui/ScrollView.h"

namespace entrytest {
namespace {

// The state comes right after the name here, although ServerListInfo holds it last, so that a test
// can set the state alone and leave the address and port at their defaults.
ServerListInfo Server(int id, const std::string& name, int state, const std::string& ip = "127.0.0.1",
                      int port = 8080) {
    return ServerListInfo{id, name, ip, port, state};
}
// Fills entry 0 of the list when the player has no last server. Its id of 0 is what keeps the
// last-server button away.
const ServerListInfo kNoLastServer{};

class ServerListTest : public ScreenTest {
protected:
    // Entry 0 of the list is the last server and the entries from 1 on are the rows, so a list of
    // four gives three rows. The list is set before run() puts the layer on screen.
    ServerListLayer* show(std::vector<ServerListInfo> list) {
        ServerListLayer* layer = ServerListLayer::create();
        layer->setServerListInfo(list);
        run(layer);
        return screen<ServerListLayer>();
    }
    // The button of entry `index` (its tag), in the list or the last-server menu.
    stage::MenuItem* button(int index) {
        // The type is checked along with the tag, so another node with the same number is not
        // taken for a button. The result is null if no button has that tag, which the tests use to
        // show that one is absent.
        return dynamic_cast<stage::MenuItem*>(FindNode(screen<ServerListLayer>(), [&](stage::Node* n) {
            return dynamic_cast<stage::MenuItem*>(n) && n->tag() == index;
        }));
    }
    bool onRegistration() const { return screen<UserRegisterLayer>() != nullptr; }
};

TEST_F(ServerListTest, ThreeServersWithoutALastOneLieAtHeights262_192_122) {
    ServerListLayer* layer = show({kNoLastServer, Server(1, "North", 0), Server(2, "South", 0), Server(3, "East", 0)});
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(logged("all init finish, start server list"));
    ASSERT_GE(logLines().size(), 1u);
    // Three servers plus the empty last-server entry make the logged 4.
    EXPECT_NE(std::find(logLines().begin(), logLines().end(), "4"), logLines().end()) << "the entry count is logged";

    stage::Node* title = FindText(layer, LoadText(419));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->position(), stage::Vec2(48, 640));
    EXPECT_EQ(title->anchorPoint(), stage::Vec2(0, 0.5f));
    EXPECT_NE(FindFrame(layer, "serverback.jpg"), nullptr);
    EXPECT_EQ(button(0), nullptr) << "no last-server button when the last id is 0";

    stage::ScrollView* view = layer->scrollView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->position(), stage::Vec2(87, 180));
    EXPECT_EQ(view->viewSize(), stage::Size(306, 332));
    // The content is as high as the first row's top edge: 262 = 3 × 70 + 52.
    EXPECT_EQ(view->containerSize(), stage::Size(306, 262));
    // The content is 70 points shorter than the window (332 − 262), so it is moved up by 70.
    // Otherwise the rows would hang from a point below the window's top.
    EXPECT_EQ(view->contentOffset(), stage::Vec2(0, 70));

    const float heights[] = {262, 192, 122};
    const char* names[] = {"North", "South", "East"};
    for (int i = 1; i <= 3; ++i) {
        stage::MenuItem* row = button(i);
        ASSERT_NE(row, nullptr) << "row " << i;
        // 153 is half of the list's width of 306. With the anchor in the middle of the top edge,
        // the heights are those of the rows' upper edges, 70 points apart.
        EXPECT_EQ(row->position(), stage::Vec2(153, heights[i - 1])) << "row " << i;
        EXPECT_EQ(row->anchorPoint(), stage::Vec2(0.5f, 1)) << "row " << i;
        EXPECT_NE(FindText(row, names[i - 1]), nullptr) << "row " << i;
        // The first row's top edge is the top of the list's window.
        if (i == 1) {
            EXPECT_FLOAT_EQ(row->worldBoundingBox().maxY(), 180 + 332);
        }
    }
    auto* menu = dynamic_cast<MyMenu*>(button(1)->parent());
    ASSERT_NE(menu, nullptr);
    // The menu has the scroll view's own place and size as its visible rectangle. The two must
    // agree, or rows would react where they are not seen.
    EXPECT_EQ(menu->visibleRect(), stage::Rect(87, 180, 306, 332));
}

TEST_F(ServerListTest, TheLastServerButtonStandsBesideTheTitleInGreen) {
    // The same server stands in both entries, so its name is on screen twice. The colour checks
    // therefore search inside one button at a time.
    ServerListLayer* layer = show({Server(7, "Home", 0), Server(7, "Home", 0)});
    stage::MenuItem* last = button(0);
    ASSERT_NE(last, nullptr);
    float titleWidth = FindText(layer, LoadText(419))->contentSize().width;
    // The title starts at x = 48 and the button begins 40 points before the title's right end. A
    // title 200 points wide would put it at 208.
    EXPECT_FLOAT_EQ(last->position().x, 48 + titleWidth - 40);
    EXPECT_FLOAT_EQ(last->position().y, 640);
    EXPECT_EQ(last->anchorPoint(), stage::Vec2(0, 0.5f));
    stage::Node* name = FindText(last, "Home");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->color(), (stage::Color3B{0, 255, 0}));
    EXPECT_EQ(FindText(button(1), "Home")->color(), stage::colors::white);
}

struct ChoiceCase {
    const char* what;
    ServerListInfo server;
    int toastText; // 0: the server is chosen; -1: nothing happens
};

class ServerChoiceTest : public ServerListTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ServerChoiceTest, TappingTheLastServerButton) {
    const ChoiceCase& c = GetParam();
    // The server is passed as the last one too, because button(0) exists only if entry 0 has an id
    // other than 0.
    show({c.server, c.server});
    tap(button(0));
    frames(1);
    if (c.toastText == 0) {
        EXPECT_TRUE(toasts().empty());
        EXPECT_TRUE(onRegistration());
        EXPECT_EQ(UserInfo::serverId, c.server.id);
        EXPECT_EQ(UserInfo::serverIP, c.server.ip);
        EXPECT_EQ(UserInfo::serverPost, std::to_string(c.server.port));
    } else {
        EXPECT_EQ(toasts(),
                  c.toastText > 0 ? std::vector<std::string>{LoadText(c.toastText)} : std::vector<std::string>{});
        EXPECT_NE(screen<ServerListLayer>(), nullptr);
        // A refused choice must leave UserInfo as it was. No case uses id 1, so an id stored by
        // mistake would show here.
        EXPECT_EQ(UserInfo::serverId, 1);
        EXPECT_EQ(UserInfo::serverIP, "");
    }
}

// States 0 and 1 are chosen, 2 and -1 give a toast, and 9 does nothing at all. A bad host or port
// gives text 288 even if the state is 0 or 1; 70000 is beyond the highest port, 65535.
INSTANTIATE_TEST_SUITE_P(States, ServerChoiceTest,
                         ::testing::Values(ChoiceCase{"normal", Server(3, "A", 0, "127.0.0.1", 8080), 0},
                                           ChoiceCase{"new", Server(4, "B", 1, "game.example", 9001), 0},
                                           ChoiceCase{"ipv6", Server(5, "C", 0, "[::1]", 443), 0},
                                           ChoiceCase{"full", Server(6, "D", 2), 287},
                                           ChoiceCase{"maintenance", Server(7, "E", -1), 288},
                                           ChoiceCase{"unknown state", Server(8, "F", 9), -1},
                                           ChoiceCase{"host with a path", Server(9, "G", 0, "host/x?"), 288},
                                           ChoiceCase{"host with user", Server(10, "H", 0, "a@b"), 288},
                                           ChoiceCase{"empty host", Server(11, "I", 0, ""), 288},
                                           ChoiceCase{"port 0", Server(12, "J", 0, "127.0.0.1", 0), 288},
                                           ChoiceCase{"port 70000", Server(13, "K", 1, "127.0.0.1", 70000), 288}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "port 70000" becomes port_70000. The names must also stay
                             // different from each other after the change.
                             std::string name = info.param.what;
                             // The cast matters because isalnum is undefined for a negative char.
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST_F(ServerListTest, ANewServerIsMarkedAndChosenLikeANormalOne) {
    show({kNoLastServer, Server(1, "Old", 0), Server(2, "Fresh", 1, "127.0.0.1", 8080)});
    EXPECT_EQ(FindText(button(1), "NEW"), nullptr);
    stage::Node* mark = FindText(button(2), "NEW");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->color(), (stage::Color3B{255, 0, 0}));
    EXPECT_EQ(mark->anchorPoint(), stage::Vec2(0, 0.5f));
    stage::Size b = button(2)->contentSize();
    float nameWidth = FindText(button(2), "Fresh")->contentSize().width;
    // This is the right end of a name centred in the row, and the mark starts there. A row 200
    // wide with a name 60 wide gives (200 + 60) / 2 = 130.
    EXPECT_FLOAT_EQ(mark->position().x, (b.width + nameWidth) / 2);
    EXPECT_FLOAT_EQ(mark->position().y, b.height * 0.7f);

    tap(button(2));
    frames(1);
    EXPECT_TRUE(onRegistration());
    EXPECT_EQ(UserInfo::serverId, 2);
    EXPECT_EQ(UserInfo::serverPost, "8080");
}

TEST_F(ServerListTest, RowsOutsideTheListWindowDoNotReact) {
    std::vector<ServerListInfo> list{kNoLastServer};
    // State 2 makes a tap show a toast without leaving the screen, so toasts() tells whether a row
    // reacted. Eight rows of 70 points do not fit in a window of 332.
    for (int i = 1; i <= 8; ++i) list.push_back(Server(i, "S" + std::to_string(i), 2));
    show(list);
    // Row 8 lies below the window (its content starts 70 × 9 + 52 − 70 × 8 = 122 points up a
    // content of 542 shown from its top).
    stage::Rect hidden = button(8)->worldBoundingBox();
    // The tap proves something only if the whole row is under 180, the window's lower edge.
    ASSERT_LT(hidden.maxY(), 180);
    tapAt(hidden.midX(), hidden.midY());
    EXPECT_TRUE(toasts().empty());
    // A visible row of the same kind does.
    tap(button(1));
    // Exactly one toast is expected, so a late reaction to the tap on the hidden row would fail
    // here as well.
    EXPECT_EQ(toasts(), std::vector<std::string>{LoadText(287)});
}

TEST_F(ServerListTest, TheBackKeyOnlyLogs) {
    show({kNoLastServer, Server(1, "North", 0)});
    back();
    frames(1);
    EXPECT_NE(screen<ServerListLayer>(), nullptr);
    EXPECT_TRUE(logged("back handle by Base Layer"));
}

} // namespace
} // namespace entrytest
