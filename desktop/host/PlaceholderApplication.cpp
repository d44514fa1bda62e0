// The application used when the program is built without the game: one plain screen, so that the
// window and the driver can be tried before the game's own start-up exists.
#include "stage/app/Application.h"
#include "stage/base/Log.h"
#include "stage/node/Director.h"
#include "stage/node/Scene.h"

namespace {

class PlaceholderApplication final : public stage::Application {
public:
    bool applicationDidFinishLaunching() override {
        stage::Scene* scene = stage::Scene::create();
        stage::ColorLayer* layer = stage::ColorLayer::create({40, 90, 160, 255});
        layer->setTag(1);
        scene->addChild(layer);
        stage::Director::instance().runWithScene(scene);
        stage::logDebug("placeholder application launched");
        return true;
    }
    void applicationDidEnterBackground() override { stage::Director::instance().stopAnimation(); }
    void applicationWillEnterForeground() override { stage::Director::instance().startAnimation(); }
};

} // namespace

stage::Application* createApplication() { return new PlaceholderApplication(); }
