// Any bytes as the body of the answers of the boss screen (boss list 1003, boss fight 1111) and
// the skill screen (skill list 1013, upgrade 1030), through the list readers and through the live
// screens' callbacks on the real director.
#include "fuzz/AnswerPacket.h"
#include "hexrig/protocol/BufferAssert.h"
#include "hexrig/protocol/RecvPackage.h"
#include "hexrig/protocol/ResponseCode.h"
#include "scenes/character/SkillLayer.h"
#include "scenes/contests/ChallengeBossLayer.h"
#include "scenes/fight/FightLayer.h"
#include "shell/AppDelegate.h"
#include "stage/base/Log.h"
#include "stage/net/FakeHttpClient.h"
#include "stage/node/Director.h"
#include "stage/node/Scene.h"
#include "stage/services/FileUtils.h"
#include "stage/sprite/SpriteFrameCache.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

void Quiet(const char*, const char*, const char*, int) {}

struct Screens {
    ChallengeBossLayer* boss = nullptr;
    SkillLayer* skills = nullptr;
};

// Both screens built by hand off the stage, with requests captured instead of sent.
Screens& LiveScreens() {
    static Screens screens = [] {
        stage::setLogToStderr(false);
        stage::setLogSink([](stage::LogPriority, std::string_view, std::string_view) {});
        stage::HttpClient::setShared(std::make_shared<stage::FakeHttpClient>());
        if (const char* assets = std::getenv("KAV_ASSETS")) stage::FileUtils::instance().setAssetRoot(assets);
        for (const auto& sheet : AppDelegate::kSharedSheets)
            stage::SpriteFrameCache::instance().addSpriteFramesWithFile(sheet[0], sheet[1]);
        stage::Director& director = stage::Director::instance();
        stage::Scene* scene = stage::Scene::create();
        scene->addChild(BaseLayer::create());
        director.runWithScene(scene);
        Screens s;
        s.boss = ChallengeBossLayer::create();
        s.boss->setCopyID(1);
        s.boss->loadGameResource();
        s.skills = SkillLayer::create();
        s.skills->loadGameResource();
        s.boss->retain();
        s.skills->retain();
        director.mainLoop(1.0 / 60);
        return s;
    }();
    return screens;
}

void Deliver(BaseLayer* screen, void (*call)(BaseLayer*, RecvPackage*), short command, const uint8_t* data,
             size_t size) {
    std::vector<uint8_t> bytes = fuzzing::AnswerPacket(command, data, size);
    RecvPackage package(bytes.data(), static_cast<uint32_t>(bytes.size()), kEndianBig);
    call(screen, &package);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetBufferAssertSink(&Quiet);

    // The readers alone: never more records than the bytes could hold.
    {
        RecvPackage package(data, static_cast<uint32_t>(size), kEndianBig);
        std::vector<BossInfo> bosses;
        const int read = ReadBossList(*package.GetBuffer(), bosses);
        if (read < 0 || static_cast<size_t>(read) != bosses.size() || bosses.size() > size / 5 + 1) __builtin_trap();
        RecvPackage again(data, static_cast<uint32_t>(size), kEndianBig);
        std::vector<SkillInfo> skills;
        const int owned = ReadSkillList(*again.GetBuffer(), skills);
        if (owned < 0 || static_cast<size_t>(owned) != skills.size() || skills.size() > size / 5 + 1) __builtin_trap();
    }

    // The screens.
    Screens& s = LiveScreens();
    auto boss = [](BaseLayer* l, RecvPackage* p) {
        static_cast<ChallengeBossLayer*>(l)->httpResponseCallback(kResponseCodeOk, p);
    };
    auto skills = [](BaseLayer* l, RecvPackage* p) {
        static_cast<SkillLayer*>(l)->httpResponseCallback(kResponseCodeOk, p);
    };
    Deliver(s.boss, boss, 1003, data, size);
    Deliver(s.boss, boss, 1111, data, size);
    Deliver(s.skills, skills, 1013, data, size);
    Deliver(s.skills, skills, 1030, data, size);
    // A fight answer lays a fight over the boss screen; it goes again before the next input.
    std::vector<stage::Node*> fights;
    for (stage::Node* child : s.boss->children())
        if (dynamic_cast<FightLayer*>(child)) fights.push_back(child);
    for (stage::Node* fight : fights) s.boss->removeChild(fight, true);
    stage::Director::instance().mainLoop(1.0 / 60);
    return 0;
}
