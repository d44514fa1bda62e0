// Stand-ins for the logo and login screens until the entry flow brings them: a plain screen with
// one line of text, so a run starts and every error box still ends somewhere visible.
#include "shell/EntryScreens.h"

#include <string>

#include "shell/App.h"
#include "shell/layers/BaseLayer.h"
#include "stage/node/Director.h"
#include "stage/text/Label.h"

namespace {

class PlaceholderScreen : public BaseLayer {
public:
    static PlaceholderScreen* create(const char* text) { return stage::createObject<PlaceholderScreen>(text); }
    using BaseLayer::init;
    bool init(const char* text) {
        if (!BaseLayer::init()) return false;
        stage::Size win = stage::Director::instance().winSize();
        if (stage::Label* label = stage::Label::create(text, "DroidSansFallback", 24)) {
            label->setPosition(win.width / 2, win.height / 2);
            addChild(label);
        }
        App::appLog("all init finish, start %s", text);
        return true;
    }
};

} // namespace

stage::Layer* createFirstScreen() { return PlaceholderScreen::create("The game is starting"); }

stage::Layer* createLoginScreen() { return PlaceholderScreen::create("Login"); }
