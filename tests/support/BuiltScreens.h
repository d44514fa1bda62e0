// Every built screen that answers requests, as a table: how to bring it to the point where it waits
// for an answer, and a whole success answer of each kind its answer handler reads. The answer
// tests and the answer fuzz target both run over it, so a new screen joins both with one entry.
#pragma once
#include "support/AnswerBuilder.h"
#include "support/ScreenRig.h"

#include <functional>
#include <string>
#include <vector>

#include "fight/FightScriptBuilder.h"
#include "data/SkillConfiguration.h"
#include "data/packConfiguration.h"
#include "data/weaponConfiguration.h"
#include "scenes/character/HunShiLayer.h"
#include "scenes/character/PackLayer.h"
#include "scenes/character/RoleLayer.h"
#include "scenes/character/SkillLayer.h"
#include "scenes/character/WeaponLayer.h"
#include "scenes/contests/ChallengeBossLayer.h"
#include "scenes/contests/ChallengeLayer.h"
#include "scenes/contests/HeroTowerLayer.h"
#include "scenes/contests/PodiumLayer.h"
#include "scenes/contests/TheKingLayer.h"
#include "scenes/contests/WuLinLayer.h"
#include "scenes/help/JournalLayer.h"
#include "scenes/entry/KavLogoLayer.h"
#include "scenes/entry/LogingLayer.h"
#include "scenes/entry/UserRegisterLayer.h"
#include "scenes/factions/FactionApplyLayer.h"
#include "scenes/factions/FactionListLayer.h"
#include "scenes/factions/FactionLoginLayer.h"
#include "scenes/factions/FactionMessageLayer.h"
#include "scenes/factions/FactionYQLayer.h"
#include "scenes/fight/FightLayer.h"
#include "scenes/fight/FightSettlementLayer.h"
#include "scenes/help/NoticeLayer.h"
#include "scenes/hub/MainLayer.h"
#include "scenes/hub/SetUpLayer.h"
#include "scenes/social/AddFriend.h"
#include "scenes/social/ChatLayer.h"
#include "scenes/social/ChatRoomLayer.h"
#include "scenes/social/FriendsLayer.h"
#include "scenes/social/InboxLayer.h"
#include "scenes/social/LeaveMessageLayer.h"
#include "scenes/social/MentorStudentLayer.h"
#include "scenes/social/NearUserLayer.h"
#include "shell/bridge/HostNotifications.h"
#include "scenes/social/RankLayer.h"
#include "scenes/trade/ArmoryLayer.h"
#include "scenes/trade/ArmoryStorageLayer.h"
#include "scenes/trade/LotteryLayer.h"
#include "scenes/trade/PersonalShopLayer.h"
#include "scenes/trade/ShopLayer.h"
#include "stage/ui/MenuItem.h"

namespace builtscreens {

using entrytest::Answer;
using entrytest::ScreenRig;

using Answers = std::vector<std::vector<uint8_t>>;

// One row of the table. `open` and `answers` are meant to be used in that order on the same rig:
// the packets only make sense once a request of the screen is pending. Each call of `answers`
// builds the packets anew, so a caller may cut or alter them freely. The rows are
// aggregate-initialised, so one that stops after `answers` gets a `failureText` of 0.
struct BuiltScreen {
    // A bare pointer, not a copy, so the text must outlive the table; the rows below use string
    // literals.
    const char* name;
    // Runs the screen on `rig` until a request of it waits for its answer; false when none does.
    std::function<bool(ScreenRig& rig)> open;
    // Whole success answers of every kind the screen's handler reads.
    std::function<Answers()> answers;
    // A text the screen shows for a failed answer of its own, besides the lost-answer box (0: none).
    int failureText = 0;
};

// ---- Helpers for opening screens --------------------------------------------------------------

// A logged-in session on game server 1.
inline void LogIn() {
    // The session lives in static fields that outlast a screen and a rig. That is why openers call
    // this again before creating their screen instead of relying on an earlier one.
    UserInfo::qelId = "u-42";
    UserInfo::token = "tok-42";
    UserInfo::serverId = 1;
    UserInfo::serverIP = "127.0.0.1";
    UserInfo::serverPost = "8080";
    UserInfo::loginurl = entrytest::kAccountUrl;
    // Host and port are spelled out here a second time. They match serverIP and serverPost above
    // and server 1 in WithServers, so a change to one belongs in all three.
    HttpConnect::baseRequestURL = "http://127.0.0.1:8080/vskkavServer/servlet/KavScheduleServlet";
}

// Taps the first menu item with `tag` under the running scene, then runs a frame.
inline bool TapItem(ScreenRig& rig, int tag) {
    // The tag alone is not enough to pick the button: nodes that are not menu items, and menu
    // items that are hidden, are passed over even when their tag matches.
    stage::Node* item = entrytest::FindNode(stage::Director::instance().runningScene(), [&](stage::Node* n) {
        return dynamic_cast<stage::MenuItem*>(n) && n->tag() == tag && n->isVisible();
    });
    // A failed tap returns before the frame is run. Openers chain the result with &&, so the first
    // button that can't be pressed ends the chain and makes the opener report false.
    if (!ScreenRig::tap(item)) return false;
    // The frame gives the tap's effects a chance to appear before the caller looks for the next
    // button or for a request. The daily reward row depends on it, since it taps twice in a row.
    ScreenRig::frames(1);
    return true;
}

// Only looks; it runs no frame and does not say which request is pending. An opener must therefore
// have driven the screen far enough beforehand, and must have answered earlier requests if it
// wants to learn about a later one.
inline bool Waiting(ScreenRig& rig) { return rig.net().oldestUnanswered().has_value(); }

// Runs `layer` and waits for its first request.
inline bool RunAndWait(ScreenRig& rig, stage::Layer* layer) {
    // There is no polling here: the check is made once, right after the run. Anything the layer
    // needs for its first request, such as an id or a static mode, has to be set before this call.
    rig.run(layer);
    return Waiting(rig);
}

// The server list every entry answer ends with.
inline Answer& WithServers(Answer& a) {
    // Appends to `a` itself and returns it, so it must come after the answer's own fields. The
    // last-used server is written apart from the list and also appears in it as server 1.
    return a.servers({1, "Last", "127.0.0.1", 8080, 0},
                     {{1, "Last", "127.0.0.1", 8080, 0}, {2, "Other", "127.0.0.2", 8081, 1}});
}

// A default fight script behind a bare header. The header is finished before the script is
// appended, so its length field is too small until it is rewritten below.
inline std::vector<uint8_t> FightAnswer() {
    ScriptContent content;
    // The answer's command is the request's plus 1000; RoleAnswer and BossFightAnswer follow the
    // same rule.
    Answer a(ChallengeLayer::kFightCommand + 1000, 0);
    std::vector<uint8_t> bytes = a.bytes();
    std::vector<uint8_t> script = BuildFightScript(content);
    bytes.insert(bytes.end(), script.begin(), script.end());
    // The header's total length covers the script too.
    bytes[0] = static_cast<uint8_t>(bytes.size() >> 8);
    // The length is stored high byte first. A packet of 300 bytes, 0x012C, gets 1 in byte 0 and 44
    // in byte 1.
    bytes[1] = static_cast<uint8_t>(bytes.size());
    return bytes;
}

// A fight answer of `command` whose script follows the fields of `before`.
inline std::vector<uint8_t> FightAnswerOf(short command, const std::vector<uint8_t>& before = {}) {
    // Here the script goes through the packet buffer like any other field, so no header bytes are
    // patched by hand. An empty `before` adds nothing and the script starts right after the
    // header; the hill king row passes {1} to put a single byte in front of it.
    contesttest::AnswerBuilder a(command, 0);
    a.raw(before);
    a.raw(BuildFightScript(ScriptContent{}));
    return a.bytes();
}
// The fields carry no names, so their order and widths are the whole format: a field added,
// dropped or widened here shifts what is read after it. Most neighbouring numbers differ, which
// makes a swapped pair visible.
inline std::vector<uint8_t> RoleAnswer() {
    Answer a(RoleLayer::kRoleCommand + 1000, 0);
    a.str("Pan").i32(12).i32(3).i32(5);
    // Four ints in a row: 10, 11, 12 and 13.
    for (int i = 0; i < 4; ++i) a.i32(10 + i);
    a.i32(100).i32(80).i32(7).str("Faction");
    // Five pairs of a byte 1 and a text, from "detail 0" to "detail 4".
    for (int k = 0; k < 5; ++k) a.i8(1).str("detail " + std::to_string(k));
    a.i8(1).i8(1).i8(2).i32(500).i32(60);
    return a.bytes();
}

// Answers with short fields too.
using Fields = contesttest::AnswerBuilder;

// The item, weapon and skill tables the character and trade screens draw from (loaded once).
inline void LoadTables() {
    // The lambda runs on the first call only, when the static is initialised; later calls return
    // at once. The flag records that the three loads were made, not what came of them. Openers
    // that need the tables call this before they create their layer.
    static const bool loaded = [] {
        Singleton<packConfiguration>::getInstance()->loadSysConf("packData.data");
        Singleton<weaponConfiguration>::getInstance()->loadSysConf("weaponData.data");
        Singleton<SkillConfiguration>::getInstance()->loadSysConf("SkillData.data");
        return true;
    }();
    (void)loaded;
}

// A fight answer of `answerCommand` carrying `content`'s script.
inline std::vector<uint8_t> FightAnswerOf(short answerCommand, const ScriptContent& content) {
    // Chosen over the other overload when the second argument is a ScriptContent. A call with the
    // command alone goes to the other one, because `content` has no default here. The packet
    // starts as a header with no fields.
    std::vector<uint8_t> bytes = Fields(answerCommand, 0).bytes();
    std::vector<uint8_t> script = BuildFightScript(content);
    bytes.insert(bytes.end(), script.begin(), script.end());
    // The length field has two bytes, so header and script together must stay within 65535 bytes.
    bytes[0] = static_cast<uint8_t>(bytes.size() >> 8);
    bytes[1] = static_cast<uint8_t>(bytes.size());
    return bytes;
}

// A boss fight's script also carries the goods dropped.
inline std::vector<uint8_t> BossFightAnswer() {
    // Starts from the default script and changes one thing, the optional drop, so the goods part
    // of the script is present and gets read.
    ScriptContent content;
    content.goodsDrop = std::optional<std::string>("A rusty sword");
    return FightAnswerOf(ChallengeBossLayer::kFightCommand + 1000, content);
}

// Runs the popup `create` makes over a plain screen and waits for its first request.
inline bool RunOverAScreen(ScreenRig& rig, const std::function<stage::Layer*()>& create) {
    // The popup is passed as a function so that it is created after the plain screen is already
    // running. It is then added at z-order 1 and gets one frame before the check for a request.
    rig.run(BaseLayer::create());
    rig.screen<BaseLayer>()->addChild(create(), 1);
    ScreenRig::frames(1);
    return Waiting(rig);
}

// ---- The table ---------------------------------------------------------------------------------

inline const std::vector<BuiltScreen>& AllBuiltScreens() {
    // Built on the first call and kept until the program ends, so references to rows stay valid.
    // The lambdas of the rows capture nothing: they can be run in any order and repeatedly, and
    // whatever shared state a screen depends on has to be reset inside its own opener.
    static const std::vector<BuiltScreen> screens = {
        {"logo: update check", [](ScreenRig& rig) { return RunAndWait(rig, KavLogoLayer::create()); },
         [] { return Answers{Answer(12, 0).i32(9).str("https://dl.example/kav.apk").str("News").bytes()}; }},
        {"login: quick registration",
         [](ScreenRig& rig) {
             // Only the account address is set, not a whole session, because this screen comes
             // before the login. The request is sent by the register button, hence the tap.
             UserInfo::loginurl = entrytest::kAccountUrl;
             rig.run(LogingLayer::create());
             return TapItem(rig, LogingLayer::kRegisterButtonTag) && Waiting(rig);
         },
         [] {
             // Two kinds of entry answer: the quick registration has four strings ahead of the
             // servers, the login two strings and a byte. WithServers closes both.
             Answer quick(2, 0);
             quick.str("u-7").str("guest_7").str("pw-7").str("tok-7");
             Answer login(4, 0);
             login.str("u-8").str("tok-8").i8(1);
             return Answers{WithServers(quick).bytes(), WithServers(login).bytes()};
         }},
        {"register: verify and new character",
         [](ScreenRig& rig) {
             LogIn();
             return RunAndWait(rig, UserRegisterLayer::create());
         },
         [] {
             return Answers{Answer(1120, 0).i8(0).i8(2).i32(8124).bytes(), Answer(1121, 0).i32(8125).bytes()};
         }},
        {"register: proposed name on the character form",
         [](ScreenRig& rig) {
             LogIn();
             // The first request must be pending before it can be answered, so a screen that never
             // sent one ends the opener here.
             if (!RunAndWait(rig, UserRegisterLayer::create())) return false;
             rig.answer(Answer(1120, 0).i8(0).i8(2).i32(8124).bytes()); // no character yet: the form asks for a name
             // The first request has been answered by now, so a pending one is the form's own
             // request for a name.
             return Waiting(rig);
         },
         [] { return Answers{Answer(1122, 0).str("Brave Pan").bytes()}; }},
        {"hub: notice and broadcast",
         [](ScreenRig& rig) {
             LogIn();
             // These fields are static and would carry broadcasts, winners or an award over from
             // an earlier hub. Clearing them gives the same starting point whatever ran before.
             MainLayer::islogin = true;
             MainLayer::m_redioinf.clear();
             MainLayer::WinerName = "0";
             MainLayer::WinerID.clear();
             MainLayer::isAwardExist = false;
             return RunAndWait(rig, MainLayer::create());
         },
         [] {
             // In the broadcast packet each count precedes its entries: 2 and then two texts, 1
             // and then one pair of id and name.
             return Answers{Answer(1019, 0).str("Maintenance tonight.").bytes(),
                            Answer(1006, 0).i8(2).str("first").str("second").i8(1).str("u-1").str("Winner").bytes()};
         }},
        {"settings: account and password",
         [](ScreenRig& rig) {
             LogIn();
             rig.run(SetUpLayer::create());
             // Running this screen is not enough to get a request; it takes the send button.
             return TapItem(rig, SetUpLayer::kSendTag) && Waiting(rig);
         },
         [] {
             return Answers{Answer(6, 0).str("brave_pan").str("pw-9").bytes(),
                            Answer(10, 0).str("brave_pan").str("pw-10").bytes()};
         },
         302},
        {"notice: daily reward",
         [](ScreenRig& rig) {
             // The notice is a popup, so it needs a running screen beneath it. Its text is set
             // before App pushes it, and the frame after the push lets its buttons be found.
             LogIn();
             rig.run(BaseLayer::create());
             NoticeLayer* notice = NoticeLayer::create();
             notice->setNoticeInf("News");
             Singleton<App>::getInstance()->push(notice);
             ScreenRig::frames(1);
             // The order matters: the claim button is looked up only after the reward button was
             // tapped and a frame has run.
             return TapItem(rig, NoticeLayer::kRewardTag) && TapItem(rig, NoticeLayer::kClaimTag) && Waiting(rig);
         },
         [] { return Answers{Answer(1035, 0).str("You got 10 gold.").bytes()}; }},
        {"role: own sheet",
         [](ScreenRig& rig) {
             LogIn();
             // A static that keeps its value between screens; it is set before the layer is
             // created so that the own sheet is opened.
             RoleLayer::m_tag = 0;
             return RunAndWait(rig, RoleLayer::create());
         },
         [] { return Answers{RoleAnswer()}; }},
        {"challenge: list, fight, friend request",
         [](ScreenRig& rig) {
             LogIn();
             return RunAndWait(rig, ChallengeLayer::create());
         },
         [] {
             // This list needs the builder with shorts: four two-byte fields stand between the
             // single bytes and the two ints, and writing them as ints would move everything
             // behind them.
             contesttest::AnswerBuilder list(1044, 0);
             list.i8(1).str("201").str("Op201").i8(10).i8(0).i16(1).i16(2).i16(3).i16(4).i32(1).i32(2);
             return Answers{list.bytes(), FightAnswer(), Answer(1046, 0).i8(0).str("Request sent to Op201.").bytes()};
         }},
        {"podium: awards and a claim",
         [](ScreenRig& rig) {
             LogIn();
             return RunAndWait(rig, PodiumLayer::create());
         },
         [] {
             contesttest::AnswerBuilder list(1200, 0);
             list.i8(1).str("7").str("Champion").str("").str("2026-12-25").i8(2);
             return Answers{list.bytes(), Answer(1201, 0).bytes()};
         }},
        {"journal: entries and a replay",
         [](ScreenRig& rig) {
             LogIn();
             return RunAndWait(rig, JournalLayer::create());
         },
         [] {
             // Two entries of id, text, time and a closing byte. The closing bytes differ, 0 and
             // 3, so the handler meets two kinds of entry in one list.
             contesttest::AnswerBuilder list(1042, 0);
             list.i8(2).str("1").str("You beat Ann.").str("12:00").i8(0).str("2").str("Sold.").str("12:01").i8(3);
             return Answers{list.bytes(), FightAnswerOf(1043)};
         }},
        {"hero tower: towers and entering",
         [](ScreenRig& rig) {
             LogIn();
             return RunAndWait(rig, HeroTowerLayer::create());
         },
         [] {
             // A count of 2, then for each tower an int, a name, an int, a text, an int and a
             // byte. The towers differ in each field, so one free and one paid tower are covered.
             contesttest::AnswerBuilder list(1250, 0);
             list.i8(2)
                 .i32(1)
                 .str("Hero")
                 .i32(0)
                 .str("Free")
                 .i32(3)
                 .i8(0)
                 .i32(2)
                 .str("Warlord")
                 .i32(30)
                 .str("Paid")
                 .i32(0)
                 .i8(1);
             // The same command with a non-zero status carries a text where the list would be.
             contesttest::AnswerBuilder refused(1250, 2);
             refused.str("No towers today.");
             return Answers{list.bytes(), refused.bytes()};
         }},
        {"hill king: hills, collect, challenge, records, replay",
         [](ScreenRig& rig) {
             LogIn();
             return RunAndWait(rig, TheKingLayer::create());
         },
         [] {
             // The first hill is held by "u-42", the id LogIn sets, so the player's own hill is
             // covered; the second has "-1" in that place. After both hills come a byte 1 and one
             // more name.
             contesttest::AnswerBuilder hills(1600, 0);
             hills.i8(2).i8(1).str("Tiger").i8(1).i8(5).str("u-42").str("Me").str("Lv 3").i16(10);
             hills.i8(2).str("Crane").i8(2).i8(0).str("-1").str("").str("").i16(1).i8(1).str("Tiger");
             contesttest::AnswerBuilder records(1604, 0);
             records.i8(1).str("9").str("Took Tiger");
             return Answers{hills.bytes(), Answer(1601, 0).str("You collected 10 gold.").bytes(),
                            FightAnswerOf(1602, {1}), records.bytes(), FightAnswerOf(1043)};
         }},
        {"tournament: state, rules, records, bouts and replays",
         [](ScreenRig& rig) {
             LogIn();
             return RunAndWait(rig, WuLinLayer::create());
         },
         [] {
             // Command 1501 has two layouts. This packet and the next agree in their first byte
             // and part at the second: after 2 another byte follows, after 0 a text.
             contesttest::AnswerBuilder stage(1501, 0);
             stage.i8(1).i8(2).i8(0).i32(10).i32(32).i8(2).str("u1").str("Ann").str("u2").str("Bob");
             contesttest::AnswerBuilder signUp(1501, 0);
             signUp.i8(1).i8(0).str("Sign up!").i8(0).i32(10).i32(3);
             contesttest::AnswerBuilder records(1503, 0);
             records.i8(1).str("5").str("Beat Ann");
             return Answers{stage.bytes(),   signUp.bytes(),      Answer(1502, 0).str("Rules.").bytes(),
                            records.bytes(), FightAnswerOf(1114), FightAnswerOf(1505)};
         }},
        {"settlement: claim and friend request",
         [](ScreenRig& rig) {
             LogIn();
             rig.run(BaseLayer::create());
             // The settlement shows a fight that is already over, so the fight's source and script
             // are put into the shared GameData before the layer is created.
             GameData* data = Singleton<GameData>::getInstance();
             data->setSource(kFightSourceChallenge);
             auto script = ScriptBuffer(BuildFightScript(ScriptContent{}));
             data->setFightInfo(script.get());
             rig.screen<BaseLayer>()->addChild(FightSettlementLayer::create(), FightLayer::kOverlayZOrder);
             ScreenRig::frames(1);
             return TapItem(rig, FightSettlementLayer::kClaimTag) && Waiting(rig);
         },
         [] {
             return Answers{Answer(1048, 0).str("You claimed 20 coins.").bytes(),
                            Answer(1046, 0).i8(0).str("Request sent.").bytes()};
         }},
        {"boss: list and fight",
         [](ScreenRig& rig) {
             LogIn();
             ChallengeBossLayer* boss = ChallengeBossLayer::create();
             // The id is set before the run, because the run is what leads to the list request.
             boss->setCopyID(1);
             return RunAndWait(rig, boss);
         },
         [] {
             Fields list(1003, 0);
             // Two bosses, each with an id, a name and three bytes; the bytes differ between the
             // two, so more than one state is drawn.
             list.i8(2).str("1-0").str("Thief").i8(1).i8(0).i8(0).str("1-1").str("Bandit").i8(2).i8(1).i8(1);
             return Answers{list.bytes(), BossFightAnswer()};
         }},
        {"skills: list",
         [](ScreenRig& rig) {
             LogIn();
             LoadTables();
             return RunAndWait(rig, SkillLayer::create());
         },
         [] { return Answers{Fields(1013, 0).i32(2).i32(6).i8(3).i32(24).i8(1).bytes()}; }},
        {"weapons: list",
         [](ScreenRig& rig) {
             LogIn();
             LoadTables();
             return RunAndWait(rig, WeaponLayer::create());
         },
         [] {
             // The count is an int here, while many other lists use a byte. Each weapon is an int,
             // a name and exactly eight bytes.
             Fields list(1011, 0);
             list.i32(2);
             list.i32(1).str("Blade").i8(3).i8(41).i8(7).i8(0).i8(1).i8(2).i8(3).i8(4);
             list.i32(2).str("Staff").i8(1).i8(0).i8(7).i8(0).i8(1).i8(2).i8(3).i8(4);
             return Answers{list.bytes()};
         }},
        {"soul stones: list",
         [](ScreenRig& rig) {
             LogIn();
             LoadTables();
             HunShiLayer* stones = HunShiLayer::create();
             stones->setWeaponID(2, 2);
             return RunAndWait(rig, stones);
         },
         [] { return Answers{Fields(1016, 0).i32(2).i32(42).i32(1).i32(43).i32(3).bytes()}; }},
        {"pack: list",
         [](ScreenRig& rig) {
             LogIn();
             LoadTables();
             return RunAndWait(rig, PackLayer::create());
         },
         [] { return Answers{Fields(1015, 0).i8(2).i16(2).i16(17).i16(45).i16(4).bytes()}; }},
        {"shop: goods, balances and a refusal",
         [](ScreenRig& rig) {
             LogIn();
             LoadTables();
             // A static that selects which shop opens, so it has to be set before the layer is
             // created.
             ShopLayer::to_witch_shop = 1;
             return RunAndWait(rig, ShopLayer::create());
         },
         [] {
             // Both goods lists hold two items but differ in form: this one counts with a short
             // and carries names and descriptions, the props list counts with a byte and holds
             // only numbers.
             Fields equips(1218, 0);
             equips.i16(2);
             for (int i = 0; i < 2; ++i)
                 equips.i16(100 + i).i16(1).str("Piece " + std::to_string(i)).i16(10).i8(1).str("About").i8(i + 1);
             Fields props(1045, 0);
             props.i8(2).i32(1).i32(50).i8(1).i32(3).i32(10).i8(2);
             return Answers{equips.bytes(), props.bytes(), Fields(1017, 0).i32(1234).i32(56).bytes(),
                            Fields(1219, 1).str("Not enough gold.").bytes()};
         }},
        {"armory: slots and an unload refusal",
         [](ScreenRig& rig) {
             LogIn();
             return RunAndWait(rig, ArmoryLayer::create());
         },
         [] {
             Fields slots(1210, 0);
             slots.i8(1);
             // Seven slots, each led by a byte. For i = 1, 3 and 5 the byte is 1 and five fields
             // follow; for 0, 2, 4 and 6 it is 0 and nothing follows. A reader that expects
             // details for an empty slot loses its place at once.
             for (int i = 0; i < 7; ++i) {
                 slots.i8(i % 2);
                 if (i % 2) slots.str("id").str("Piece" + std::to_string(i)).i16(10).i16(50).str("About");
             }
             // Nine shorts, 1 to 9, close the packet after the last slot.
             for (int i = 0; i < 9; ++i) slots.i16(1 + i);
             return Answers{slots.bytes(), Fields(1216, 1).str("Your storage is full.").bytes()};
         }},
        {"storage: pieces, melting and refusals",
         [](ScreenRig& rig) {
             LogIn();
             return RunAndWait(rig, ArmoryStorageLayer::create());
         },
         [] {
             // Both pieces share the number 101 and differ in their string ids, "p1" and "p2", so
             // the number can't be used to tell them apart.
             Fields list(1211, 0);
             list.i8(12).i8(2);
             list.str("p1").i16(101).str("Hat").i16(20).i16(40).str("About Hat").i8(6);
             list.str("p2").i16(101).str("Belt").i16(20).i16(40).str("About Belt").i8(4);
             return Answers{list.bytes(), Fields(1214, 0).i32(37).bytes(),
                            Fields(1213, 1).str("Hat is as good as new already.").bytes(),
                            Fields(1211, 1).str("Create your fighter first.").bytes()};
         }},
        {"personal shop: offers and the sales record",
         [](ScreenRig& rig) {
             LogIn();
             // LogIn must come first: the argument reads the id it has just set, which makes this
             // the player's own shop.
             return RunAndWait(rig, PersonalShopLayer::createFor(kPerShopFunctions, UserInfo::qelId));
         },
         [] {
             Fields offers(1610, 0);
             offers.i8(10).i8(1).str("p1").i16(101).str("Hat").i16(20).i16(40).str("About Hat").i8(1).i32(300);
             Fields record(1614, 0);
             // Each record is a byte and a text. The two bytes differ, 1 for a sale and 2 for a
             // purchase.
             record.i8(2).i8(1).str("Bo bought your Hat for 300 gold.").i8(2).str("You bought a Belt.");
             return Answers{offers.bytes(), record.bytes()};
         }},
        {"lottery: wheel and draw",
         [](ScreenRig& rig) {
             LogIn();
             return RunAndWait(rig, LotteryLayer::create());
         },
         [] {
             Fields wheel(1205, 0);
             wheel.i8(1).i8(3);
             // Three entries numbered 100, 101 and 102 with amounts 10, 20 and 30; only the middle
             // one has 1 in its two flag fields. The draw answer below names 101, so it points at
             // an entry that is on the wheel.
             for (int i = 0; i < 3; ++i) wheel.i16(100 + i).i8(i % 2).i16(i % 2).i32(10 * (i + 1));
             return Answers{wheel.bytes(), Fields(1206, 0).i16(101).str("You won 20 gold.").bytes()};
         }},
        {"chat hall: rooms",
         [](ScreenRig& rig) {
             LogIn();
             // LogIn does not set the chat port, so the two chat rows do it themselves.
             UserInfo::chatServerPost = "8124";
             return RunAndWait(rig, ChatRoomLayer::create());
         },
         [] {
             Fields hall(1301, 0);
             hall.i16(0)
                 .i16(2)
                 .i16(1)
                 .i16(30)
                 .i16(4)
                 .str("Tea House")
                 .str("999")
                 .i16(2)
                 .i16(30)
                 .i16(0)
                 .str("Dojo")
                 .str("0");
             return Answers{hall.bytes()};
         }},
        {"chat room: messages and a challenge",
         [](ScreenRig& rig) {
             LogIn();
             UserInfo::chatServerPost = "8124";
             ChatLayer* chat = ChatLayer::create();
             // The room is filled in and handed over before the run. Its owner "999" is not the
             // logged-in "u-42", so the player enters as a guest.
             HallRoomInf room;
             room.roomId = 3;
             room.population = 2;
             room.roomName = "Tea House";
             room.ownerId = "999";
             chat->setRoomInf(room);
             return RunAndWait(rig, chat);
         },
         [] {
             // After two leading bytes come two messages of the same shape with different bytes
             // around the names, so both kinds of line are drawn.
             Fields messages(1306, 0);
             messages.i8(2).i8(3);
             messages.i8(1).str("201").str("Ann").i8(1).i8(0).i8(0).str("Hello all");
             messages.i8(2).str("202").str("Bob").i8(0).i8(1).i8(2).str("Hi you");
             return Answers{messages.bytes(), FightAnswerOf(1500, ScriptContent{})};
         }},
        {"friends: list, refusal and fights",
         [](ScreenRig& rig) {
             LogIn();
             return RunAndWait(rig, FriendsLayer::create());
         },
         [] {
             Fields list(1002, 0);
             list.i32(2).i8(2).str("201").str("Ann").i8(7).i8(1).str("202").str("Bob").i8(12).i8(0);
             // The refusal has a non-zero status and a text, and comes under a command of its own,
             // not the list's.
             return Answers{list.bytes(), Fields(1012, 3).str("Ann is not your friend.").bytes(),
                            FightAnswerOf(1110, ScriptContent{}), FightAnswerOf(1112, ScriptContent{})};
         }},
        {"add friend: sent and refused",
         [](ScreenRig& rig) {
             LogIn();
             return RunOverAScreen(rig, [] { return AddFriend::create("777"); });
         },
         [] {
             // Both outcomes have status 0, so the byte decides: 1 stands alone, 0 is followed by
             // a text to show. That text need not be a refusal; the challenge row sends "Request
             // sent to Op201." in the same way.
             return Answers{Fields(1046, 0).i8(1).bytes(), Fields(1046, 0).i8(0).str("777 is not here.").bytes()};
         }},
        {"inbox: letters",
         [](ScreenRig& rig) {
             LogIn();
             return RunAndWait(rig, InboxLayer::create());
         },
         [] {
             Fields inbox(1061, 0);
             inbox.i8(2).str("201").str("Letter from Ann").str("Hello").str("2027-01-15");
             inbox.str("0").str("News").str("Welcome").str("today");
             return Answers{inbox.bytes()};
         }},
        {"message form: sent",
         [](ScreenRig& rig) {
             LogIn();
             // The receiver and the mode are static fields, set before the form is created so that
             // it opens as a plain message form and not in whatever mode was used last.
             LeaveMessageLayer::otherUserID = "555";
             LeaveMessageLayer::lmfasong_Tag = LeaveMessageLayer::kModeMessage;
             LeaveMessageLayer* form = nullptr;
             // The result is ignored on purpose: the form sends nothing until its button is
             // tapped. The lambda stores the form it creates, since RunOverAScreen doesn't hand it
             // back.
             RunOverAScreen(rig, [&form] { return form = LeaveMessageLayer::create(); });
             stage::TextField* field = form ? form->textField() : nullptr;
             if (!field) return false;
             // The field gets the focus first and then the text, the order in which a user types.
             // The send button is tapped only once the form has something to send.
             field->attachWithIME();
             field->insertText("Hi");
             return TapItem(rig, LeaveMessageLayer::kSendMessageTag) && Waiting(rig);
         },
         [] { return Answers{Fields(1060, 0).bytes()}; }},
        {"faction entry: the own faction",
         [](ScreenRig& rig) {
             LogIn();
             return RunAndWait(rig, FactionLoginLayer::create());
         },
         [] { return Answers{Answer(1025, 0).i32(7).str("Iron").str("u-1").bytes()}; }},
        {"faction list: a page",
         [](ScreenRig& rig) {
             LogIn();
             return RunAndWait(rig, FactionListLayer::create());
         },
         [] {
             return Answers{
                 Answer(1020, 0).i32(12).i8(2).i32(1).str("Iron").i8(2).i32(5).i32(2).str("Jade").i8(1).i32(3).bytes()};
         }},
        {"faction hall: the faction",
         [](ScreenRig& rig) {
             LogIn();
             FactionMessageLayer* hall = FactionMessageLayer::create();
             // The id 7 is also the first field of the answer below, so the hall receives the
             // faction it asked for.
             hall->setFactionID(7, kFactionMember);
             return RunAndWait(rig, hall);
         },
         [] {
             // The faction entry row answers with command 1025 too, but stops after three fields.
             // The hall needs the longer form, so the two packets are not interchangeable.
             contesttest::AnswerBuilder a(1025, 0);
             a.i32(7).str("Iron").str("u-1").str("Anna").i32(2).i32(2).str("Meet at dawn").i32(250).i16(3).i16(30);
             return Answers{a.bytes()};
         }},
        {"faction applications: a page",
         [](ScreenRig& rig) {
             LogIn();
             return RunAndWait(rig, FactionApplyLayer::create());
         },
         [] { return Answers{Answer(1023, 0).i32(1).i8(1).str("u-9").str("Bert").i32(4).str("12-25").bytes()}; }},
        {"faction members: a page and a fight",
         [](ScreenRig& rig) {
             LogIn();
             FactionYQLayer* members = FactionYQLayer::create();
             members->setFactionID(7, true);
             return RunAndWait(rig, members);
         },
         [] {
             return Answers{Answer(1028, 0).i32(1).i8(1).str("u-9").str("Bert").i8(4).i32(50).i8(0).bytes(),
                            FightAnswer()};
         }},
        {"rankings: a page and a challenge",
         [](ScreenRig& rig) {
             LogIn();
             // The caches belong to a singleton and survive the screen. Emptied, they can't stand
             // in for the page request this opener has to see.
             for (auto& cache : Singleton<GameData>::getInstance()->m_rankCaches) cache.clear();
             return RunAndWait(rig, RankLayer::create());
         },
         [] {
             Answer page(1047, 0);
             page.i8(2).i8(2).str("u-1").str("First").i32(30).str("u-2").str("Second").i32(29);
             return Answers{page.bytes(), FightAnswer()};
         }},
        {"mentor and students: the slots, collecting, leaving",
         [](ScreenRig& rig) {
             LogIn();
             return RunAndWait(rig, MentorStudentLayer::create());
         },
         [] {
             // The mentor comes first, without a count; the students follow behind a count of 1.
             // Mentor and student have the same eleven fields in the same order, so a change to
             // one layout applies to both.
             Fields list(1018, 0);
             list.str("m-1").str("Master").i8(30).i16(5).i8(2).i16(1).i16(4).i16(5).i16(6).i32(10).i32(20);
             list.i8(1).str("s-1").str("Pupil").i8(3).i16(5).i8(0).i16(1).i16(4).i16(5).i16(6).i32(1).i32(2);
             std::vector<uint8_t> leave = FightAnswer();
             // Leaving is answered with a fight under another command, so only the two command
             // bytes are replaced, high byte first: 1113 is 4 * 256 + 89, giving 4 and 89. The
             // length in bytes 0 and 1 stays right because the size doesn't change.
             leave[2] = 1113 >> 8;
             leave[3] = 1113 & 0xFF;
             return Answers{list.bytes(), Answer(1005, 0).i32(12).bytes(), leave};
         }},
        {"nearby players: place, list, fight, friend",
         [](ScreenRig& rig) {
             LogIn();
             // The time of the last fetch is kept in the GameData singleton, so it is reset to
             // keep an earlier run from affecting this one.
             Singleton<GameData>::getInstance()->m_nearFetchTime = 0;
             rig.run(NearUserLayer::create());
             // The place arrives as a host notification, posted once the layer is running and able
             // to receive it. The following frame lets the layer act on it before the check for a
             // request.
             HostNotifications::postLocation("48.85", "2.35");
             ScreenRig::frames(1);
             return Waiting(rig);
         },
         [] {
             Fields list(1081, 0);
             list.i8(1).str("n-1").str("Ann").i8(7).i8(0).i16(1).i16(2).i16(3).i16(4).i32(3).i32(4).str("Clan");
             std::vector<uint8_t> fight = FightAnswer();
             // The answer to the place report has a header and no fields; the list comes as a
             // separate packet.
             return Answers{Answer(1080, 0).bytes(), list.bytes(), fight,
                            Answer(1046, 0).i8(0).str("Why not.").bytes()};
         }},
    };
    return screens;
}

} // namespace builtscreens
