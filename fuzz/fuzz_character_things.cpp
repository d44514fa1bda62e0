// Any bytes as the body of every answer the weapon, soul-stone and pack screens read (1011, 1030,
// 1032, 1016, 1031, 1033, 1015, 1041), through the list readers and through the live screens'
// callbacks on the real director, with the item and weapon tables loaded.
#include "fuzz/AnswerPacket.h"
#include "data/packConfiguration.h"
#include "data/weaponConfiguration.h"
#include "hexrig/protocol/BufferAssert.h"
#include "hexrig/protocol/RecvPackage.h"
#include "hexrig/protocol/ResponseCode.h"
#include "scenes/character/HunShiInfo.h"
#include "scenes/character/HunShiLayer.h"
#include "scenes/character/PackInfo.h"
#include "scenes/character/PackLayer.h"
#include "scenes/character/WeaponInfo.h"
#include "scenes/character/WeaponLayer.h"
#include "shell/AppDelegate.h"
#include "shell/Singleton.h"
#include "shell/layers/BaseLayer.h"
#include "stage/base/Log.h"
#include "stage/net/FakeHttpClient.h"
#include "stage/node/Director.h"
#include "stage/node/Scene.h"
#include "stage/services/FileUtils.h"
#include "stage/sprite/SpriteFrameCache.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Runs each fuzz input through two stages: the bare list readers on the raw bytes, then eight
// answers delivered to three live screens with the same bytes behind a packet header. The readers'
// counts are checked against the input size, and a trap reports a broken bound; the screens are
// tested only for surviving. They are built once and kept, so an input meets whatever state
// earlier ones left. Failed buffer checks are expected with random bytes, so their reports are
// swallowed here.
void Quiet(const char*, const char*, const char*, int) {}

// Plain pointers with no ownership of their own; the retain in LiveScreens keeps the screens alive
// for the whole process.
struct Screens {
    WeaponLayer* weapons = nullptr;
    HunShiLayer* stones = nullptr;
    PackLayer* pack = nullptr;
};

// The three screens built by hand off the stage (so that they never send their first request),
// over one running scene; requests are captured instead of sent.
Screens& LiveScreens() {
    // The lambda runs on the first call only; later calls return the same screens. Its order
    // matters: the fake client, the sprite sheets and the tables are in place before the first
    // screen is created.
    static Screens screens = [] {
        stage::setLogToStderr(false);
        stage::setLogSink([](stage::LogPriority, std::string_view, std::string_view) {});
        stage::HttpClient::setShared(std::make_shared<stage::FakeHttpClient>());
        if (const char* assets = std::getenv("KAV_ASSETS")) stage::FileUtils::instance().setAssetRoot(assets);
        for (const auto& sheet : AppDelegate::kSharedSheets)
            stage::SpriteFrameCache::instance().addSpriteFramesWithFile(sheet[0], sheet[1]);
        Singleton<packConfiguration>::getInstance()->loadSysConf("packData.data");
        Singleton<weaponConfiguration>::getInstance()->loadSysConf("weaponData.data");
        stage::Director& director = stage::Director::instance();
        stage::Scene* scene = stage::Scene::create();
        scene->addChild(BaseLayer::create());
        director.runWithScene(scene);
        Screens s;
        s.weapons = WeaponLayer::create();
        s.stones = HunShiLayer::create();
        s.stones->setWeaponID(1, 1);
        s.pack = PackLayer::create();
        s.weapons->loadGameResource();
        s.stones->loadGameResource();
        s.pack->loadGameResource();
        s.pack->DataReset();
        // No parent node holds these screens, so each needs a reference of its own before the
        // first frame runs. It is never released, because every later input uses them again.
        for (BaseLayer* screen :
             {static_cast<BaseLayer*>(s.weapons), static_cast<BaseLayer*>(s.stones), static_cast<BaseLayer*>(s.pack)})
            screen->retain();
        director.mainLoop(1.0 / 60);
        return s;
    }();
    return screens;
}

// Wraps the input as a successful response and hands it straight to the screen's callback. The
// header is written high byte first, hence kEndianBig. With command 1011 and three bytes starting
// with 5, the packet is 11 bytes long with status 5, and that 5 is also the first byte of the
// body. The byte vector stays in scope until the callback returns.
template <class Screen>
void Deliver(Screen* screen, short command, const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes = fuzzing::AnswerPacket(command, data, size);
    RecvPackage package(bytes.data(), static_cast<uint32_t>(bytes.size()), kEndianBig);
    screen->httpResponseCallback(kResponseCodeOk, &package);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetBufferAssertSink(&Quiet);

    // The readers alone: never more records than the bytes can hold.
    {
        RecvPackage package(data, static_cast<uint32_t>(size), kEndianBig);
        std::vector<WeaponInfo> weapons;
        // Multiplying the count by the bytes one record needs gives the bound: 30 bytes allow two
        // weapons (26), and a count of three (39) traps. A negative count turns into a huge size_t
        // and traps as well.
        if (static_cast<size_t>(ReadWeaponList(*package.GetBuffer(), weapons)) * 13 > size) __builtin_trap();
        // Each reader gets a new package over the same bytes, so it starts at the beginning and
        // not where the previous one stopped.
        RecvPackage stones(data, static_cast<uint32_t>(size), kEndianBig);
        std::vector<HunShiInfo> held;
        if (static_cast<size_t>(ReadHunShiList(*stones.GetBuffer(), held)) * 8 > size) __builtin_trap();
        RecvPackage pack(data, static_cast<uint32_t>(size), kEndianBig);
        std::vector<PackInfo> items;
        if (static_cast<size_t>(ReadPackList(*pack.GetBuffer(), items)) * 4 > size) __builtin_trap();
    }

    // The screens are fetched after the readers are checked, so a reader that breaks its bound is
    // reported without any screen involved.
    Screens& s = LiveScreens();
    Deliver(s.weapons, 1011, data, size);
    Deliver(s.weapons, 1030, data, size);
    Deliver(s.weapons, 1032, data, size);
    Deliver(s.stones, 1016, data, size);
    Deliver(s.stones, 1031, data, size);
    Deliver(s.stones, 1033, data, size);
    Deliver(s.pack, 1015, data, size);
    Deliver(s.pack, 1041, data, size);
    // Message boxes pile up on the screens otherwise.
    for (BaseLayer* screen :
         {static_cast<BaseLayer*>(s.weapons), static_cast<BaseLayer*>(s.stones), static_cast<BaseLayer*>(s.pack)})
        screen->hideMessage();
    // One frame per input runs what the callbacks left for the next frame, so a crash there
    // belongs to the input that caused it.
    stage::Director::instance().mainLoop(1.0 / 60);
    return 0;
}
