// Any bytes as the body of every answer the hub's screens read (notice 1019, broadcast 1006, the
// account answers 6 and 10, the daily reward 1035), through the answer readers and through the
// live screens' callbacks on the real director.
#include <algorithm>

#include "fuzz/AnswerPacket.h"
#include "hexrig/protocol/BufferAssert.h"
#include "hexrig/protocol/RecvPackage.h"
#include "hexrig/protocol/ResponseCode.h"
#include "scenes/help/NoticeLayer.h"
#include "scenes/hub/HubAnswers.h"
#include "scenes/hub/MainLayer.h"
#include "scenes/hub/SetUpLayer.h"
#include "shell/AppDelegate.h"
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
#include <memory>
#include <vector>

namespace {

void Quiet(const char*, const char*, const char*, int) {}

struct Screens {
    MainLayer* hub = nullptr;
    SetUpLayer* settings = nullptr;
    NoticeLayer* notice = nullptr;
};

// The three screens on one running scene, with requests captured instead of sent.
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
        BaseLayer* root = BaseLayer::create();
        scene->addChild(root);
        director.runWithScene(scene);
        Screens s;
        // The screens stay off the stage, built by hand: a notice pushed and popped again makes the
        // scene beneath enter again, and screens on it would rebuild or send requests every time.
        s.hub = MainLayer::create();
        s.settings = SetUpLayer::create();
        s.notice = NoticeLayer::create();
        s.settings->loadGameResource();
        s.notice->loadGameResource();
        for (BaseLayer* screen :
             {static_cast<BaseLayer*>(s.hub), static_cast<BaseLayer*>(s.settings), static_cast<BaseLayer*>(s.notice)})
            screen->retain();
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

    // The readers alone.
    {
        std::vector<uint8_t> bytes = fuzzing::AnswerPacket(1006, data, size);
        RecvPackage package(bytes.data(), static_cast<uint32_t>(bytes.size()), kEndianBig);
        BroadcastAnswer answer = ReadBroadcastAnswer(*package.GetBuffer());
        (void)JoinBroadcastLines(answer.lines);
        RecvPackage notice(bytes.data(), static_cast<uint32_t>(bytes.size()), kEndianBig);
        (void)ReadNoticeAnswer(*notice.GetBuffer());
    }

    // The screens.
    Screens& s = LiveScreens();
    auto hub = [](BaseLayer* l, RecvPackage* p) {
        static_cast<MainLayer*>(l)->httpResponseCallback(kResponseCodeOk, p);
    };
    auto settings = [](BaseLayer* l, RecvPackage* p) {
        static_cast<SetUpLayer*>(l)->httpResponseCallback(kResponseCodeOk, p);
    };
    auto notice = [](BaseLayer* l, RecvPackage* p) {
        static_cast<NoticeLayer*>(l)->httpResponseCallback(kResponseCodeOk, p);
    };
    Deliver(s.hub, hub, 1006, data, size);
    Deliver(s.hub, hub, 1019, data, size);
    Deliver(s.settings, settings, 6, data, size);
    Deliver(s.settings, settings, 10, data, size);
    Deliver(s.notice, notice, 1035, data, size);

    // A notice pushes its screen; let it enter, then go back to the one scene.
    stage::Director& director = stage::Director::instance();
    director.mainLoop(1.0 / 60);
    if (director.sceneStackDepth() > 1) {
        while (director.sceneStackDepth() > 1) director.popScene();
        director.mainLoop(1.0 / 60);
    }
    return 0;
}
