// The shared network-error handler.
#include "shell/layers/ErrorLayer.h"

#include "data/UserInfo.h"
#include "hexrig/protocol/RecvPackage.h"
#include "hexrig/protocol/ResponseCode.h"
#include "shell/App.h"
#include "shell/EntryScreens.h"
#include "shell/bridge/GameJavaBridge.h"
#include "shell/layers/BaseLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"

namespace {

// Text of an error answer's status 0 .. 4.
constexpr int kStatusTexts[] = {156, 156, 157, 158, 39};
// Text of a lost or broken answer.
constexpr int kLostAnswerText = 156;

// True when fewer bytes arrived than the header's total length promises (a header cut short
// itself leaves the buffer failed). The length is read as the unsigned 16 bits it is sent in.
bool ShorterThanPromised(RecvPackage* package) {
    ReadBuffer* in = package->GetBuffer();
    if (in->HasFailed()) return true;
    return static_cast<unsigned short>(package->GetLength()) > in->GetSize();
}

} // namespace

int ErrorLayer::errorHandler(int code, RecvPackage* package, BaseLayer* screen) {
    // An "answer" without its packet counts as no answer at all.
    if (code != kResponseCodeOk || !package || ShorterThanPromised(package)) {
        showErrorBox(screen, kLostAnswerText);
        return 1;
    }
    if (package->GetCommand() != 0) return 0;
    // Command 0 is an error answer; statuses without a text are dropped silently.
    m_screen.reset(screen);
    auto status = static_cast<unsigned short>(package->GetStatus());
    if (status > 4) return 1;
    showErrorBox(screen, kStatusTexts[status]);
    return 1;
}

int ErrorLayer::cutShortHandler(RecvPackage* package, BaseLayer* screen) {
    if (package && !package->GetBuffer()->HasFailed()) return 0;
    showErrorBox(screen, kLostAnswerText);
    return 1;
}

bool AnswerCutShort(RecvPackage* package, BaseLayer* screen) {
    return Singleton<ErrorLayer>::getInstance()->cutShortHandler(package, screen) != 0;
}

void ErrorLayer::showErrorBox(BaseLayer* screen, int textId) {
    m_screen.reset(screen);
    if (!screen) return;
    screen->showMessage(LoadText(textId).c_str(), kMessageBoxSuccess, this,
                        stage::menuHandler(&ErrorLayer::msgCloseCallback), nullptr);
}

void ErrorLayer::msgCloseCallback(stage::Ref*) {
    BaseLayer* screen = m_screen.get();
    if (!screen) {
        App::appLog("target is null");
        return;
    }
    screen->hideMessage();
    m_screen.reset();
    if (UserInfo::loginurl.empty()) UserInfo::loginurl = GameJavaBridge::getGameServerIp();
    Singleton<App>::getInstance()->replace(createLoginScreen());
}

void ErrorLayer::forgetScreen(const BaseLayer* screen) {
    if (screen && m_screen.is(screen)) m_screen.reset();
}
