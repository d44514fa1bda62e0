// The logo screen and the update check.
#include "scenes/entry/KavLogoLayer.h"

#include "data/GameData.h"
#include "data/UserInfo.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/RequestPackage.h"
#include "scenes/entry/EntryAnswers.h"
#include "scenes/entry/LogingLayer.h"
#include "shell/App.h"
#include "shell/bridge/GameJavaBridge.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "stage/actions/CompositeActions.h"
#include "stage/actions/InstantActions.h"
#include "stage/actions/IntervalActions.h"
#include "stage/node/Director.h"
#include "stage/render/PictureLoader.h"
#include "stage/render/Texture.h"
#include "stage/sprite/Sprite.h"

namespace {

constexpr int kCheckingText = 289;

} // namespace

KavLogoLayer* KavLogoLayer::create() { return stage::createObject<KavLogoLayer>(); }

bool KavLogoLayer::init() {
    if (!BaseLayer::init()) return false;
    UserInfo::loginurl = GameJavaBridge::getGameServerIp();
    Singleton<HttpConnect>::getInstance()->setHttpUrl(UserInfo::loginurl);
    scheduleUpdate();
    App::appLog("all init finish, start server list");
    return true;
}

void KavLogoLayer::onEnter() {
    BaseLayer::onEnter();
    m_logoFinished = false;
    loadGameResource();
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendCheckUpdateReq();
}

void KavLogoLayer::loadGameResource() {
    stage::Size win = stage::Director::instance().winSize();
    // The picture fades in from nothing: the first frame does not show it, so it is decoded off
    // the main thread meanwhile instead of holding that frame up.
    stage::Sprite* picture = nullptr;
    if (stage::Texture* texture = stage::TextureCache::instance().deferredTextureForFile("background02.jpg")) {
        stage::PictureLoader::instance().load(texture);
        picture = stage::Sprite::createWithTexture(texture);
    }
    // Without its picture the screen still waits out the fade.
    if (!picture) picture = stage::Sprite::create();
    picture->setPosition(win.width / 2, win.height / 2);
    picture->setOpacity(0);
    addChild(picture);
    picture->runAction(stage::Sequence::create(
        {stage::FadeIn::create(kFadeSeconds),
         stage::CallFuncN::create(this, stage::callNodeHandler(&KavLogoLayer::KavLogoActionCallback))}));
}

void KavLogoLayer::KavLogoActionCallback(stage::Node*) { m_logoFinished = true; }

void KavLogoLayer::sendCheckUpdateReq() {
    GameJavaBridge::ShowToastMessage(LoadText(kCheckingText));
    std::string channel = GameJavaBridge::getChannelIdString();
    // A screen that replaced the logo may have pointed the transport elsewhere when it went.
    Singleton<HttpConnect>::getInstance()->setHttpUrl(UserInfo::loginurl);

    SendPackage* package = NewRequest(kCheckUpdateCommand, 2 * StringFieldBytes("0") + StringFieldBytes(channel));
    WriteBuffer* out = package->GetBuffer();
    out->Write("0");
    out->Write("0");
    out->Write(channel.c_str());
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&KavLogoLayer::httpResponseCallback));
    App::appLog("KavLogoLayer ChannelId:%s", channel.c_str());
}

void KavLogoLayer::httpResponseCallback(int code, RecvPackage* package) {
    // The waiting overlay stays: the screen waits on until the login screen takes over.
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    if (package->GetCommand() != kCheckUpdateAnswer) return;
    if (package->GetStatus() != 0) return;
    std::optional<UpdateCheckAnswer> answer = ReadAnswer(package, this, ReadUpdateCheckAnswer);
    if (!answer) return;

    int installed = GameJavaBridge::getAPKVersion();
    App::appLog("%d---------", installed);
    if (installed < answer->newestVersion) {
        // The host shows its offer and reports back when the game may go on.
        int flag = answer->newestVersion % 2 != 0 ? 1 : 0;
        GameJavaBridge::DownloadMessage(answer->secondText, answer->firstText, flag);
        return;
    }
    Singleton<GameData>::getInstance()->setLogoUpdate(true);
}

void KavLogoLayer::update(float) {
    if (m_leaving || !m_logoFinished || !Singleton<GameData>::getInstance()->getLogoUpdate()) return;
    // Once only: the switch happens at the end of this frame.
    m_leaving = true;
    unscheduleUpdate();
    Singleton<App>::getInstance()->replace(LogingLayer::create());
}
