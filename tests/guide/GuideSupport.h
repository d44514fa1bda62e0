// The hub harness for the guided start: drawn frames (the typewriter moves when it is drawn), the
// guide's step counter back at 0, and the newbie flag as a test sets it.
#pragma once
#include "HubTestSupport.h"

#include "data/SkillConfiguration.h"
#include "scenes/NewbieGuide/NewbieGuideLayer.h"
#include "stage/render/Renderer.h"

namespace guidetest {

using namespace hubtest;

class GuideTest : public HubScreenTest {
protected:
    void SetUp() override {
        HubScreenTest::SetUp();
        stage::Director::instance().setRenderer(&renderer_);
        NewbieGuideLayer::newGuideStep = 0;
        Singleton<GameData>::getInstance()->isNewbie = false;
        Singleton<SkillConfiguration>::getInstance()->loadSysConf("SkillData.data");
    }
    void TearDown() override {
        stage::Director::instance().setRenderer(nullptr);
        NewbieGuideLayer::newGuideStep = 0;
        HubScreenTest::TearDown();
    }
    static void setNewbie(bool on) { Singleton<GameData>::getInstance()->isNewbie = on; }

    template <class T>
    static std::vector<T*> all(stage::Node* root) {
        std::vector<stage::Node*> found;
        entrytest::CollectNodes(
            root, [](stage::Node* n) { return dynamic_cast<T*>(n) != nullptr; }, found);
        std::vector<T*> out;
        for (stage::Node* n : found) out.push_back(static_cast<T*>(n));
        return out;
    }
    static stage::Node* scene() { return stage::Director::instance().runningScene(); }

private:
    stage::NullRenderer renderer_;
};

} // namespace guidetest
