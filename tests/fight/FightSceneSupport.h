// A requesting screen with a decoded fight, the fight scene started over it as every screen starts
// one, taps through the real touch dispatch, and lookups of the overlays it leaves behind.
#pragma once
#include "FightScriptBuilder.h"
#include "FightTestSupport.h"
#include "data/GameData.h"
#include "scenes/fight/FightLayer.h"
#include "scenes/fight/FightSettlementLayer.h"
#include "shell/layers/BaseLayer.h"
#include "stage/node/Director.h"

namespace fighttest {

// Frames the fight scene and the settlement show, besides the fighters' animations.
inline void AddSceneFrames() {
    AddFightFrames({"tiaoguozhangdou.png", "zhandoujiasu01.png", "zhandoujiasu02.png", "fightheadBg.png",
                    "touxiang01.png",      "touxiang02.png",     "fightLV.png",        "fanhui.png",
                    "award.png",           "Bg_button1.png",     "Bg_menu.png",        "shengli4.png",
                    "shengli5.png",        "shengli6.png",       "shengli7.png",       "shengli8.png",
                    "kuang.png",           "Bgpattern.png",      "winlogo.png",        "loselogo.png",
                    "title_06.png",        "shengjitx01.png",    "shengjitx02.png",    "shengjitx03.png",
                    "shengjitx04.png",     "shengjitx05.png",    "shengjitx06.png",    "btn_msgsuccess.png",
                    "btn_msgfail.png",     "bg_msgbox.png",      "wenhao.png"});
}

class FightSceneTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        AddSceneFrames();
        requester = BaseLayer::create();
        scene->addChild(requester);
        data()->setSource(kFightSourceChallenge);
    }

    static GameData* data() { return Singleton<GameData>::getInstance(); }

    // Decodes `content` as the fight answer of a screen of `source`.
    void decode(const ScriptContent& content, FightSource source) {
        data()->setSource(source);
        auto buffer = ScriptBuffer(BuildFightScript(content));
        data()->setFightInfo(buffer.get());
    }
    // Starts the last decoded fight over the requesting screen, as every screen does.
    FightLayer* startFight() {
        FightLayer* fight = FightLayer::create();
        fight->startFight("0");
        requester->addChild(fight, FightLayer::kOverlayZOrder);
        return fight;
    }
    // The overlay of class T on the requesting screen, or null.
    template <class T>
    T* overlay() const {
        for (stage::Node* child : requester->children()) {
            if (auto* found = dynamic_cast<T*>(child)) return found;
        }
        return nullptr;
    }
    // A tap (begin and end) at a design point through the touch dispatch.
    static void tap(stage::Vec2 at) {
        stage::TouchDispatcher& touches = stage::Director::instance().touchDispatcher();
        touches.touchBegan(1, at);
        touches.touchEnded(1, at);
    }
    // A tap at the centre of `node`.
    static void tapNode(stage::Node* node) {
        const stage::Rect box = node->worldBoundingBox();
        tap({box.midX(), box.midY()});
    }
    // The first node with `tag` under `root`, or null.
    static stage::Node* findTag(stage::Node* root, int tag) {
        for (stage::Node* child : root->children()) {
            if (child->tag() == tag) return child;
            if (stage::Node* found = findTag(child, tag)) return found;
        }
        return nullptr;
    }

    BaseLayer* requester = nullptr;
};

} // namespace fighttest
