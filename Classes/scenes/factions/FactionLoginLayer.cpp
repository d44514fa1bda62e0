// The faction entry: the frame, the introduction and command 25.
#include "scenes/factions/FactionLoginLayer.h"

#include "data/GameData.h"
#include "data/UserInfo.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/RequestPackage.h"
#include "scenes/entry/HubEntrance.h"
#include "scenes/factions/CreateFactionLayer.h"
#include "scenes/factions/FactionFrame.h"
#include "scenes/factions/FactionListLayer.h"
#include "scenes/factions/FactionMessageLayer.h"
#include "scenes/help/ClassifyHelp.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/ComClass.h"
#include "shell/widgets/FrameSprite.h"
#include "stage/node/Director.h"

namespace {

// Asks the server which faction the player belongs to and chooses the next screen from the answer.
// Entering draws a bare frame and sends the request. Status 0 replaces this screen with the hall,
// while status 2 adds the introduction, whose buttons lead to the founding form or the list. The
// frame and the introduction are built separately because the second is wanted only once the
// answer is known.
constexpr short kInfoAnswer = FactionLoginLayer::kInfoCommand + kGameAnswerOffset;
constexpr short kNoFactionStatus = 2;
constexpr int kTitleText = 88;
// The introduction loops from the title's id to the last line's, so ids 88 to 94 must stay
// consecutive.
constexpr int kFirstLineText = 89, kLastLineText = 94;

} // namespace

FactionLoginLayer* FactionLoginLayer::create() { return stage::createObject<FactionLoginLayer>(); }

bool FactionLoginLayer::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("all init finish, start faction entry");
    return true;
}

FactionLoginLayer::~FactionLoginLayer() { App::appLog("end faction entry"); }

void FactionLoginLayer::onEnter() {
    BaseLayer::onEnter();
    // Keeps a second entry from stacking another frame and sending the request again.
    if (m_built) return;
    m_built = true;
    buildFrame();
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendFactionReq();
}

// Builds what is needed whatever the answer says, so back and help are already there while the
// request is under way.
void FactionLoginLayer::buildFrame() {
    addChild(ComClass::getBgSprite(2, true, nullptr));
    factionframe::addBackButton(this, this, stage::menuHandler(&FactionLoginLayer::menubreakCallback));
    Singleton<GameData>::getInstance()->setWitchHelp(kHelpFaction);
    if (ClassifyHelp* help = ClassifyHelp::create()) addChild(help);
}

void FactionLoginLayer::loadGameResource() {
    // Another answer with status 2 must not lay a second introduction over the first.
    if (m_introduction) return;
    m_introduction = true;
    const stage::Size win = stage::Director::instance().winSize();
    const float w = win.width, h = win.height;
    addFrameSprite(this, "title_bang.png", {w / 2, h * 0.97f});
    factionframe::addCorners(this, w * 0.3f + 10, w * 0.7f - 10, h * 0.66f - 20, h * 0.3f + 165);

    // Seven lines from y 650 down, each below the last by its height + 2, and 5 more after the title.
    float y = 650;
    for (int id = kTitleText; id <= kLastLineText; ++id) {
        const bool title = id == kTitleText;
        stage::Label* line = factionframe::addText(this, LoadText(id), title ? 24.0f : 20.0f, {0, 1}, {72, y}, 330);
        if (title && line) line->setHorizontalAlignment(stage::TextHAlign::Center);
        // A label that could not be made counts as height 0, so the next line moves down by the
        // gap alone.
        const float height = line ? line->contentSize().height : 0;
        // With a title 30 high, the first line starts at 650 - 37 = 613; if that line is 40 high,
        // the next starts at 613 - 42 = 571. Heights are measured, so wrapped texts push the later
        // ones down.
        y -= height + 2 + (title ? 5 : 0);
    }
    static_assert(kFirstLineText == kTitleText + 1, "the lines follow the title");
    const stage::MenuHandler handler = stage::menuHandler(&FactionLoginLayer::menuCallback);
    factionframe::addButton(this, "createbang.png", {130, 175}, this, handler, kCreateTag);
    factionframe::addButton(this, "joinbang.png", {350, 175}, this, handler, kJoinTag);
}

// The founding form needs its mode before it is shown; the list needs no preparation.
void FactionLoginLayer::menuCallback(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    if (item->tag() == kCreateTag) {
        CreateFactionLayer* form = CreateFactionLayer::create();
        if (!form) return;
        form->setCSType(kCreateFaction);
        Singleton<App>::getInstance()->replace(form);
    } else if (item->tag() == kJoinTag) {
        Singleton<App>::getInstance()->replace(FactionListLayer::create());
    }
}

void FactionLoginLayer::menubreakCallback(stage::Ref*) { Singleton<App>::getInstance()->replace(createHubScreen()); }

void FactionLoginLayer::sendFactionReq() {
    // The extra int is the faction id written below, where 0 stands for the player's own faction.
    auto* package = NewRequest(kInfoCommand, SessionFieldsBytes() + sizeof(int));
    WriteSessionFields(package->GetBuffer());
    package->GetBuffer()->Write(static_cast<int>(0));
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&FactionLoginLayer::httpResponseCallback));
}

// Takes the overlay down before anything else, so it also goes when the error handler ends the
// call or the answer belongs to another command.
void FactionLoginLayer::httpResponseCallback(int code, RecvPackage* package) {
    hideWaiting();
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    if (package->GetCommand() != kInfoAnswer) return;
    const short status = package->GetStatus();
    if (status == kNoFactionStatus) {
        loadGameResource();
    } else if (status == 0) {
        ReadBuffer* in = package->GetBuffer();
        const int factionId = in->GetInt();
        // This string is not used here, but it must be read to bring the buffer to the leader's id
        // behind it. The hall reads the same field as the faction's name.
        in->GetString();
        const std::string leaderId = in->GetString();
        // Has to pass before the id and the leader are used, since a short answer would give a
        // wrong hall or role.
        if (AnswerCutShort(package, this)) return;
        FactionMessageLayer* hall = FactionMessageLayer::create();
        if (!hall) return;
        // The role is decided here by comparing the leader's id with the player's own. Only the id
        // and role are handed over; the hall requests the details itself.
        hall->setFactionID(factionId, leaderId == UserInfo::qelId ? kFactionLeader : kFactionMember);
        Singleton<App>::getInstance()->replace(hall);
    }
}
