// The hub's life: creation and layout, entering the stage, its two requests and their answers,
// the broadcast banner and the winner's name.
#include "scenes/hub/MainLayer.h"

#include "data/GameData.h"
#include "data/UserInfo.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/RequestPackage.h"
#include "scenes/help/ClassifyHelp.h"
#include "scenes/help/NoticeLayer.h"
#include "scenes/hub/HubAnswers.h"
#include "scenes/hub/HubGuide.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/BroadcastMsg.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/GameStyle.h"
#include "stage/actions/CompositeActions.h"
#include "stage/actions/IntervalActions.h"
#include "stage/base/WallClock.h"
#include "stage/node/Director.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItemImage.h"

// Builds the village screen and keeps its news up to date. init loads the texts, drops news of
// another account or server and lays everything out; onEnter then asks for the notice, replays the
// cached broadcast or asks for a new one. Both requests come back through httpResponseCallback,
// which hands the package to the reader for its command. The statics outlive a single hub, so a
// hub built later can show the cached banner and winner without asking again.
bool MainLayer::islogin = true;
std::string MainLayer::m_redioinf;
// The starting value does not make a cache look fresh, because onEnter also requires a non-empty
// text.
double MainLayer::m_time = stage::wallClockSeconds();
std::string MainLayer::WinerName = kHubNone;
std::string MainLayer::WinerID;
bool MainLayer::isAwardExist = false;

namespace {

// Each tag here must have its case in toNewLayerMenu, which knows a button by its tag alone.
constexpr int kTournamentButtonTag = 15;
constexpr int kLotteryButtonTag = 14;
constexpr int kNoticeButtonTag = 16;
constexpr int kHillButtonTag = 18;
constexpr int kChampionCaptionText = 414;
constexpr int kNoWinnerText = 415;
constexpr const char* kFont = kGameFont;
const stage::Color3B kWinnerColor{255, 0, 0};

// The account and server the hub's news belongs to; another pair starts with no news.
std::string g_newsQelId;
int g_newsServerId = 0;
// False until the first hub is built, so that the first check resets the news even if the account
// and server happen to equal the initial empty text and 0.
bool g_newsOwnerKnown = false;

void forgetNewsOfAnotherServer() {
    // The notice flag is left alone, so a change of server does not bring the notice up again. The
    // time needs no reset either: the emptied text is enough to force a new request.
    if (g_newsOwnerKnown && g_newsQelId == UserInfo::qelId && g_newsServerId == UserInfo::serverId) return;
    g_newsOwnerKnown = true;
    g_newsQelId = UserInfo::qelId;
    g_newsServerId = UserInfo::serverId;
    MainLayer::WinerName = std::string(kHubNone); // not from a char pointer: GCC 12 misreads that copy (-Wrestrict)
    MainLayer::WinerID.clear();
    MainLayer::m_redioinf.clear();
    MainLayer::isAwardExist = false;
}

// A button of one sheet frame (pressed look: the same frame) at `at`, or null when the frame is missing.
stage::MenuItemImage* frameButton(const std::string& frame, stage::Vec2 at, int tag, MainLayer* hub) {
    stage::MenuItemImage* item = stage::MenuItemImage::createWithFrameNames(
        frame, frame, "", hub, stage::menuHandler(&MainLayer::toNewLayerMenu));
    // Callers skip a null button, so a missing picture costs one button and not the whole menu.
    if (!item) return nullptr;
    item->setPosition(at);
    item->setTag(tag);
    return item;
}

stage::Label* label(const std::string& text, float size, stage::Size box, stage::Vec2 anchor, stage::Vec2 at) {
    stage::Label* l = stage::Label::create(text, kFont, size, box, stage::TextHAlign::Left);
    // A null is passed on; callers test the label before they colour or add it.
    if (!l) return nullptr;
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    return l;
}

} // namespace

MainLayer* MainLayer::create() { return stage::createObject<MainLayer>(); }

bool MainLayer::init() {
    if (!BaseLayer::init()) return false;
    // The texts come first because the layout reads captions from them. The news check also has to
    // precede the layout, which would otherwise show the winner of the previous server.
    LoadLanguageResource(0);
    forgetNewsOfAnotherServer();
    loadGameResource();
    setBackKeyEnabled(true);
    App::appLog("all init finish, start main");
    return true;
}

MainLayer::~MainLayer() { App::appLog("end main"); }

// ---- Layout ------------------------------------------------------------------------------------

void MainLayer::loadGameResource() {
    // The size is stored before anything is placed; the winner's button, the banner and the pop-up
    // lists compute their positions from it later.
    m_size = stage::Director::instance().winSize();
    const float W = m_size.width, H = m_size.height, y0 = 0.03f * H;
    m_state = kStateIdle;

    // 1. The village, the bar and the clouds.
    if (stage::Sprite* village = stage::Sprite::create("newbg.jpg")) {
        village->setPosition(W / 2, H / 2);
        addChild(village);
    }
    if (stage::Sprite* bar = frameSpriteOrNull("ui_main15.png")) {
        bar->setPosition(240, 51);
        addChild(bar);
    }
    const stage::Vec2 clouds[] = {{0, 600}, {30, 780}, {150, 770}, {360, 740}, {450, 760}, {480, 500}};
    for (stage::Vec2 at : clouds) {
        if (stage::Sprite* cloud = frameSpriteOrNull("ui_main25.png")) {
            cloud->setPosition(at);
            addChild(cloud);
        }
    }

    // 2. The walker and 3. its speech.
    m_walker = frameSpriteOrNull("ui_main33.png");
    // An empty sprite stands in for a missing frame, so m_walker can be used below without a test.
    if (!m_walker) m_walker = stage::Sprite::create();
    m_walker->setPosition(W / 2, 0.4f * H - 60);
    addChild(m_walker);
    // The walk's end frame is set back before kavacts starts the cycle.
    m_walkEnd = 29;
    m_speech = label(" ", 24, {232, 0}, {0, 0.5f}, {0.2f * W + 20, 0.4f * H - 60});
    if (m_speech) {
        m_speech->setColor(stage::colors::black);
        // The speech stays hidden until the walker has something to say.
        m_speech->setVisible(false);
        addChild(m_speech);
    }
    kavacts(1);

    // 4. Every feature has a button in each of the two sets, with the same tag.
    auto b = [W](int k) { return 0.1f * W + 75 * k; };
    struct Feature {
        int tag;
        const char* lower;
        stage::Vec2 lowerAt;
        const char* upper;
        stage::Vec2 upperAt;
    };
    // b(k) gives the bottom row's columns, 75 apart: on a stage 480 wide they lie at 48, 123, 198,
    // 273, 348 and 423. In this row the upper picture sits 40 above the lower one. A new entry
    // needs a tag that toNewLayerMenu handles.
    const Feature features[] = {
        {0, "ui_main13.png", {b(0), y0}, "ui_main32.png", {b(0), y0 + 40}},
        {12, "main_lingjiang.png", {b(1), y0}, "main_lingjiangp.png", {b(1), y0 + 40}},
        {2, "ui_main11.png", {b(2), y0}, "ui_main19.png", {b(2), y0 + 40}},
        {3, "ui_main10.png", {b(3), y0}, "ui_main20.png", {b(3), y0 + 40}},
        {5, "ui_main09.png", {b(4), y0}, "ui_main21.png", {b(4), y0 + 40}},
        {6, "ui_main14.png", {b(5), y0}, "ui_main22.png", {b(5), y0 + 40}},
        {13, "fujinwanjia01.png", {0.15f * W, y0 + 100}, "fujinwanjia.png", {0.15f * W, y0 + 140}},
        {4, "ui_main16.png", {0.55f * W, 0.4f * H + 20}, "ui_main30.png", {0.55f * W, 0.44f * H + 40}},
        {7, "ui_main02.png", {0.25f * W, 0.75f * H + 20}, "ui_main24.png", {0.21f * W, 0.8f * H + 75}},
        {9, "ui_main01.png", {0.52f * W, 0.8f * H}, "ui_main28.png", {0.54f * W, 0.8f * H + 60}},
        {10, "ui_main03.png", {0.7f * W + 20, 0.64f * H + 20}, "ui_main27.png", {0.8f * W + 10, 0.7f * H + 80}},
        {11, "ui_main05.png", {0.9f * W, 0.4f * H + 20}, "ui_main26.png", {0.9f * W + 10, 0.5f * H + 10}},
    };
    stage::Menu* lower = stage::Menu::create();
    stage::Menu* upper = stage::Menu::create();
    lower->setPosition(0, 0);
    upper->setPosition(0, 0);
    for (const Feature& f : features) {
        // The two buttons are made independently, so if one frame is missing the other still opens
        // the feature.
        if (auto* item = frameButton(f.lower, f.lowerAt, f.tag, this)) lower->addItem(item);
        if (auto* item = frameButton(f.upper, f.upperAt, f.tag, this)) upper->addItem(item);
    }
    addChild(lower);
    addChild(upper);

    // 5. The tournament, with the champion's caption and name plate.
    if (stage::Label* caption =
            label(LoadText(kChampionCaptionText), 24, {140, 0}, {0, 0.5f}, {0.5f * W - 15, 0.6f * H + 10}))
        addChild(caption);
    if (stage::Sprite* plate = frameSpriteOrNull("gonggaobg.png")) {
        plate->setAnchorPoint({0, 0.5f});
        plate->setScaleX(0.6f);
        plate->setScaleY(1.2f);
        plate->setPosition(0.5f * W - 10, 0.6f * H - 20);
        addChild(plate);
    }
    // Starts with the text for no winner; showWinner overwrites it once a name is known.
    m_winner = label(LoadText(kNoWinnerText), 24, {180, 0}, {0, 0.5f}, {0.5f * W - 10, 0.6f * H - 20});
    if (m_winner) addChild(m_winner);
    // 6. A known winner's name, which opens his role sheet.
    m_winnerMenu = nullptr;
    // Has to follow the creation of m_winner, because showWinner writes the name into that label.
    // The name can come from an earlier hub of the same account and server.
    if (WinerName != kHubNone) showWinner();

    // 7. The tournament, the notice and the hill share one menu; the hill bobs up and down.
    stage::Menu* places = stage::Menu::create();
    places->setPosition(0, 0);
    if (auto* item = frameButton("wulindahui.png", {0.4f * W, 0.6f * H + 50}, kTournamentButtonTag, this))
        places->addItem(item);
    if (auto* item = frameButton("maingonggao.png", {W - 30, 0.3f * H + 30}, kNoticeButtonTag, this))
        places->addItem(item);
    if (auto* hill = frameButton("shan_jingyan00.png", {0.5f * W, 0.2f * H - 10}, kHillButtonTag, this)) {
        hill->setScale(0.8f);
        // Up 5 and down 5, each in 1.8 seconds, gives a cycle of 3.6 seconds that ends where it
        // began, so the hill does not drift.
        hill->runAction(stage::RepeatForever::create(
            stage::Sequence::create({stage::MoveBy::create(1.8f, {0, 5}), stage::MoveBy::create(1.8f, {0, -5})})));
        places->addItem(hill);
    }
    // The lottery's stall stands in the village too, with its sign above it.
    if (auto* item = frameButton("main_choujiang.png", {0.15f * W, 0.58f * H}, kLotteryButtonTag, this))
        places->addItem(item);
    // The sign shares the stall's tag, so a tap on either opens the lottery.
    if (auto* item = frameButton("main_choujiangp.png", {0.15f * W, 0.58f * H + 38}, kLotteryButtonTag, this))
        places->addItem(item);
    addChild(places);

    // 8. The newbie guide's first steps.
    HubGuideAfterLayout(this);

    // 9. The hub's help.
    Singleton<GameData>::getInstance()->setWitchHelp(kHelpMain);
    // The kind of help is stored in GameData before this layer is created, so it is there for the
    // layer to read.
    if (ClassifyHelp* help = ClassifyHelp::create()) addChild(help);
}

// Called from the layout when a name is already known and from onBroadcastAnswer when a new one
// arrives. WinerName must be set before the call.
void MainLayer::showWinner() {
    if (m_winner) {
        m_winner->setString(WinerName);
        m_winner->setColor(kWinnerColor);
    }
    // Without this, each new winner would leave another invisible button lying over the name.
    if (m_winnerMenu) m_winnerMenu->removeFromParent();
    stage::MenuItem* button = stage::MenuItem::create(this, stage::menuHandler(&MainLayer::toNewLayerMenu));
    button->setContentSize({168, 64});
    button->setAnchorPoint({0, 0});
    // The button's lower-left corner: on a stage of 480 by 800 it is at (230, 445), so with its
    // size of 168 by 64 it reaches to (398, 509) and covers the name, which starts at (230, 460).
    button->setPosition(0.5f * m_size.width - 10, 0.6f * m_size.height - 35);
    button->setTag(kWinnerButtonTag);
    m_winnerMenu = stage::Menu::create({button});
    m_winnerMenu->setPosition(0, 0);
    addChild(m_winnerMenu);
}

// ---- On the stage ------------------------------------------------------------------------------

void MainLayer::onEnter() {
    BaseLayer::onEnter();
    // The flag is cleared only by a notice answer that could be read, so after a failed request
    // the next entry asks again. This entry does not ask for the broadcast as well.
    if (islogin) {
        showWaiting(kRequestTimeout, nullptr, nullptr);
        sendNoticeReq();
        return;
    }
    // An age of exactly 300 seconds still counts as fresh. At 301 seconds, or with an empty text,
    // the broadcast is requested again.
    if (!m_redioinf.empty() && stage::wallClockSeconds() - m_time <= kBroadcastCacheSeconds) {
        printfNoticeInf(m_redioinf);
        return;
    }
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendRedioReq();
}

bool MainLayer::onTouchBegan(stage::Touch*) { return false; }

void MainLayer::printfNoticeInf(const std::string& text) {
    // Removes the previous banner first, so that two texts do not scroll over each other.
    removeChildByTag(kBannerTag);
    const float W = m_size.width, H = m_size.height;
    // Plate and text share one holder under one tag, so removing that tag takes both away.
    stage::Node* holder = stage::Node::create();
    holder->setPosition(0, 0);
    if (stage::Sprite* plate = frameSpriteOrNull("gonggaobg.png")) {
        plate->setScaleX(1.5f);
        plate->setScaleY(1.2f);
        plate->setPosition(0.5f * W, 0.95f * H);
        holder->addChild(plate);
    }
    BroadcastMsg* banner = BroadcastMsg::create();
    banner->setdatas(text, 0.01f, {396, 48}, {0.1f * W - 6, 0.9f * H + 25}, stage::colors::white);
    holder->addChild(banner);
    addChild(holder, 0, kBannerTag);
}

// ---- Requests and answers ----------------------------------------------------------------------

void MainLayer::sendNoticeReq() {
    Singleton<HttpConnect>::getInstance()->setHttpUrl(GameServerURL());
    // The body consists of the session fields alone; the size reserved here must match what
    // WriteSessionFields puts into the buffer.
    SendPackage* package = NewRequest(kNoticeCommand, SessionFieldsBytes());
    WriteSessionFields(package->GetBuffer());
    Singleton<HttpConnect>::getInstance()->send(package, this, httpResponseHandler(&MainLayer::httpResponseCallback));
}

void MainLayer::sendRedioReq() {
    Singleton<HttpConnect>::getInstance()->setHttpUrl(GameServerURL());
    SendPackage* package = NewRequest(kBroadcastCommand, SessionFieldsBytes());
    WriteSessionFields(package->GetBuffer());
    // Uses the same callback as the notice; the answers are told apart by their command number.
    Singleton<HttpConnect>::getInstance()->send(package, this, httpResponseHandler(&MainLayer::httpResponseCallback));
}

void MainLayer::httpResponseCallback(int code, RecvPackage* package) {
    // The waiting display goes first, so that none of the early returns below can leave it on the
    // screen.
    hideWaiting();
    // Failures are offered to the error handler before the package is read; true means there is
    // nothing left to do here.
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    // An answer with another status is dropped, and the cached text, the winner and the notice
    // flag stay as they were.
    if (package->GetStatus() != 0) return;
    switch (package->GetCommand()) {
    case kNoticeAnswer: onNoticeAnswer(package); break;
    case kBroadcastAnswer: onBroadcastAnswer(package); break;
    default: break;
    }
}

void MainLayer::onNoticeAnswer(RecvPackage* package) {
    std::optional<std::string> text = ReadAnswer(package, this, ReadNoticeAnswer);
    if (!text) return;
    // Cleared before the test for "0", so a server with no notice also counts as asked and the
    // next entry moves on to the broadcast.
    islogin = false;
    if (*text == kHubNone) return;
    NoticeLayer* notice = NoticeLayer::create();
    if (!notice) return;
    notice->setNoticeInf(*text);
    // The notice is pushed, whereas the feature screens are put in the hub's place with replace.
    Singleton<App>::getInstance()->push(notice);
}

void MainLayer::onBroadcastAnswer(RecvPackage* package) {
    std::optional<BroadcastAnswer> read = ReadAnswer(package, this, ReadBroadcastAnswer);
    // An unreadable answer leaves the earlier broadcast and its time in force.
    if (!read) return;
    const BroadcastAnswer& answer = *read;
    // An empty result is stored too. It shows no banner and makes the next onEnter ask again.
    m_redioinf = JoinBroadcastLines(answer.lines);
    isAwardExist = answer.awardExists;
    // The winner's display is rebuilt only for a different, real name. An answer of "0" leaves the
    // name already shown.
    if (answer.winnerName != WinerName && answer.winnerName != kHubNone) {
        WinerID = answer.winnerId;
        WinerName = answer.winnerName;
        showWinner();
    }
    if (!m_redioinf.empty()) {
        // The age counts from the arrival of the answer, not from the request.
        m_time = stage::wallClockSeconds();
        printfNoticeInf(m_redioinf);
    }
}
