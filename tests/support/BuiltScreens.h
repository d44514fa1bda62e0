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
#include "scenes/character/RoleLayer.h"
#include "scenes/contests/ChallengeLayer.h"
#include "scenes/entry/KavLogoLayer.h"
#include "scenes/entry/LogingLayer.h"
#include "scenes/entry/UserRegisterLayer.h"
#include "scenes/fight/FightSettlementLayer.h"
#include "scenes/fight/FightLayer.h"
#include "scenes/help/NoticeLayer.h"
#include "scenes/hub/MainLayer.h"
#include "scenes/hub/SetUpLayer.h"
#include "stage/ui/MenuItem.h"

namespace builtscreens {

using entrytest::Answer;
using entrytest::ScreenRig;

using Answers = std::vector<std::vector<uint8_t>>;

struct BuiltScreen {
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
    UserInfo::qelId = "u-42";
    UserInfo::token = "tok-42";
    UserInfo::serverId = 1;
    UserInfo::serverIP = "127.0.0.1";
    UserInfo::serverPost = "8080";
    UserInfo::loginurl = entrytest::kAccountUrl;
    HttpConnect::baseRequestURL = "http://127.0.0.1:8080/vskkavServer/servlet/KavScheduleServlet";
}

// Taps the first menu item with `tag` under the running scene, then runs a frame.
inline bool TapItem(ScreenRig& rig, int tag) {
    stage::Node* item = entrytest::FindNode(stage::Director::instance().runningScene(), [&](stage::Node* n) {
        return dynamic_cast<stage::MenuItem*>(n) && n->tag() == tag && n->isVisible();
    });
    if (!ScreenRig::tap(item)) return false;
    ScreenRig::frames(1);
    return true;
}

inline bool Waiting(ScreenRig& rig) { return rig.net().oldestUnanswered().has_value(); }

// Runs `layer` and waits for its first request.
inline bool RunAndWait(ScreenRig& rig, stage::Layer* layer) {
    rig.run(layer);
    return Waiting(rig);
}

// The server list every entry answer ends with.
inline Answer& WithServers(Answer& a) {
    return a.servers({1, "Last", "127.0.0.1", 8080, 0}, {{1, "Last", "127.0.0.1", 8080, 0}, {2, "Other", "127.0.0.2", 8081, 1}});
}

inline std::vector<uint8_t> FightAnswer() {
    ScriptContent content;
    Answer a(ChallengeLayer::kFightCommand + 1000, 0);
    std::vector<uint8_t> bytes = a.bytes();
    std::vector<uint8_t> script = BuildFightScript(content);
    bytes.insert(bytes.end(), script.begin(), script.end());
    // The header's total length covers the script too.
    bytes[0] = static_cast<uint8_t>(bytes.size() >> 8);
    bytes[1] = static_cast<uint8_t>(bytes.size());
    return bytes;
}

inline std::vector<uint8_t> RoleAnswer() {
    Answer a(RoleLayer::kRoleCommand + 1000, 0);
    a.str("Pan").i32(12).i32(3).i32(5);
    for (int i = 0; i < 4; ++i) a.i32(10 + i);
    a.i32(100).i32(80).i32(7).str("Faction");
    for (int k = 0; k < 5; ++k) a.i8(1).str("detail " + std::to_string(k));
    a.i8(1).i8(1).i8(2).i32(500).i32(60);
    return a.bytes();
}

// ---- The table ---------------------------------------------------------------------------------

inline const std::vector<BuiltScreen>& AllBuiltScreens() {
    static const std::vector<BuiltScreen> screens = {
        {"logo: update check",
         [](ScreenRig& rig) { return RunAndWait(rig, KavLogoLayer::create()); },
         [] { return Answers{Answer(12, 0).i32(9).str("https://dl.example/kav.apk").str("News").bytes()}; }},
        {"login: quick registration",
         [](ScreenRig& rig) {
             UserInfo::loginurl = entrytest::kAccountUrl;
             rig.run(LogingLayer::create());
             return TapItem(rig, LogingLayer::kRegisterButtonTag) && Waiting(rig);
         },
         [] {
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
         [] { return Answers{Answer(1120, 0).i8(0).i8(2).i32(8124).bytes(), Answer(1121, 0).i32(8125).bytes()}; }},
        {"register: proposed name on the character form",
         [](ScreenRig& rig) {
             LogIn();
             if (!RunAndWait(rig, UserRegisterLayer::create())) return false;
             rig.answer(Answer(1120, 0).i8(0).i8(2).i32(8124).bytes());  // no character yet: the form asks for a name
             return Waiting(rig);
         },
         [] { return Answers{Answer(1122, 0).str("Brave Pan").bytes()}; }},
        {"hub: notice and broadcast",
         [](ScreenRig& rig) {
             LogIn();
             MainLayer::islogin = true;
             MainLayer::m_redioinf.clear();
             MainLayer::WinerName = "0";
             MainLayer::WinerID.clear();
             MainLayer::isAwardExist = false;
             return RunAndWait(rig, MainLayer::create());
         },
         [] {
             return Answers{Answer(1019, 0).str("Maintenance tonight.").bytes(),
                                Answer(1006, 0).i8(2).str("first").str("second").i8(1).str("u-1").str("Winner").bytes()};
         }},
        {"settings: account and password",
         [](ScreenRig& rig) {
             LogIn();
             rig.run(SetUpLayer::create());
             return TapItem(rig, SetUpLayer::kSendTag) && Waiting(rig);
         },
         [] { return Answers{Answer(6, 0).str("brave_pan").str("pw-9").bytes(), Answer(10, 0).str("brave_pan").str("pw-10").bytes()}; },
         302},
        {"notice: daily reward",
         [](ScreenRig& rig) {
             LogIn();
             rig.run(BaseLayer::create());
             NoticeLayer* notice = NoticeLayer::create();
             notice->setNoticeInf("News");
             Singleton<App>::getInstance()->push(notice);
             ScreenRig::frames(1);
             return TapItem(rig, NoticeLayer::kRewardTag) && TapItem(rig, NoticeLayer::kClaimTag) && Waiting(rig);
         },
         [] { return Answers{Answer(1035, 0).str("You got 10 gold.").bytes()}; }},
        {"role: own sheet",
         [](ScreenRig& rig) {
             LogIn();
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
             contesttest::AnswerBuilder list(1044, 0);
             list.i8(1).str("201").str("Op201").i8(10).i8(0).i16(1).i16(2).i16(3).i16(4).i32(1).i32(2);
             return Answers{list.bytes(), FightAnswer(), Answer(1046, 0).i8(0).str("Request sent to Op201.").bytes()};
         }},
        {"settlement: claim and friend request",
         [](ScreenRig& rig) {
             LogIn();
             rig.run(BaseLayer::create());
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
    };
    return screens;
}

} // namespace builtscreens
