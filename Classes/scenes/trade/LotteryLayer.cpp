// The lottery: building, the gifts, the draw and the frame's run, commands 205 and 206.
#include "scenes/trade/LotteryLayer.h"

#include "hexrig/protocol/RequestPackage.h"
#include "stage/base/Random.h"

#include "data/packConfiguration.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "scenes/entry/HubEntrance.h"
#include "scenes/trade/TradeLayout.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/MaskLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/BackGroundLayer.h"
#include "shell/widgets/ComClass.h"
#include "shell/widgets/FrameSprite.h"
#include "stage/actions/CompositeActions.h"
#include "stage/actions/InstantActions.h"
#include "stage/actions/IntervalActions.h"
#include "stage/sprite/Sprite.h"
#include "stage/ui/Menu.h"

int LotteryLayer::selectpos = 0;
// Clearing the sign bit keeps the value non-negative, so a remainder taken from it cannot come out
// negative.
std::function<int()> LotteryLayer::randomSource = [] {
    return static_cast<int>(stage::Random::shared().next() & 0x7fffffff);
};

namespace {

// Answers carry the command's number plus the offset: 205 comes back as 1205, 206 as 1206.
constexpr short kGiftListAnswer = LotteryLayer::kGiftListCommand + kGameAnswerOffset;
constexpr short kDrawAnswer = LotteryLayer::kDrawCommand + kGameAnswerOffset;

// Texts.
constexpr int kBusyText = 28;
constexpr int kNoCoinsText = 31;
constexpr int kStartHintText = 184;

constexpr float kAmountFontSize = 20;

} // namespace

// Cells are numbered row by row from the top left, 0 to 15, and each branch is one side of the
// ring. Places 4 to 6 give 7, 11, 15; places 7 to 9 give 14, 13, 12; places 10 and 11 give 8 and
// 4.
int LotteryLayer::itok(int k) {
    if (k < 0 || k >= kWheelPlaces) return -1;
    if (k <= 3) return k;
    if (k <= 6) return 4 * k - 9;
    if (k <= 9) return 21 - k;
    return 48 - 4 * k;
}

// The cell splits into column g % 4 and row g / 4, each 100 wide and high, with y falling as the
// row grows. Place 5 is cell 11, so it lies 300 right of and 200 below place 0. A place off the
// ring falls back to cell 0.
stage::Vec2 LotteryLayer::ringPosition(int k) {
    const stage::Size win = trade::winSize();
    const int g = itok(k) < 0 ? 0 : itok(k);
    return {0.18f * win.width + (g % 4) * 100.0f, 0.8f * win.height - (g / 4) * 100.0f};
}

// c counts the passes from place 11 to place 0, starting at -1, so the first pass makes it 0 and
// the frame finishes its current lap before it may stop. From 10 to 2 with one extra lap the path
// is 10, 11, then 0 to 11, then 0, 1, 2: 17 places. The starting place is included, and laps must
// not be negative.
std::vector<int> LotteryLayer::wheelPath(int from, int target, int laps) {
    // Out-of-range places would never be reached: the frame then runs to place 0.
    if (target < 0 || target >= kWheelPlaces) target = 0;
    if (from < 0 || from >= kWheelPlaces) from = 0;
    std::vector<int> path;
    int p = from, c = -1;
    for (;;) {
        path.push_back(p);
        if (c == laps && p == target) break;
        if (p == kWheelPlaces - 1) {
            p = -1;
            ++c;
        }
        ++p;
    }
    return path;
}

// ---- Creation ----------------------------------------------------------------------------------

LotteryLayer* LotteryLayer::create() { return stage::createObject<LotteryLayer>(); }

bool LotteryLayer::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("all init finish, start lottery");
    return true;
}

LotteryLayer::~LotteryLayer() { App::appLog("end lottery"); }

void LotteryLayer::onEnter() {
    BaseLayer::onEnter();
    // Coming back on the stage neither rebuilds the screen nor asks for the gifts again.
    if (m_built) return;
    m_built = true;
    loadGameResource();
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendGiftlistReq();
}

void LotteryLayer::onBackKey() { Singleton<App>::getInstance()->replace(createHubScreen()); }

// ---- Building ----------------------------------------------------------------------------------

void LotteryLayer::loadGameResource() {
    const stage::Size win = trade::winSize();
    // The position is static and outlives the screen, so it must be reset to match the new frame,
    // which is put on place 0.
    selectpos = 0;
    addChild(ComClass::getBgSprite(2, true, "title_choujiang.png"));
    addChild(BackGroundLayer::tankuangBG({0.1f * win.width, 0.85f * win.height}, {380, 390}, "background.png"));
    addChild(BackGroundLayer::tankuangBG({-10, 0.25f * win.height}, {500, 8}, "background.png"));
    addChild(BackGroundLayer::m_addmenu("lottery_back00.png", "lottery_back01.png",
                                        {0.8f * win.width, 0.25f * win.height}, this,
                                        stage::menuHandler(&LotteryLayer::LotteryLayerMenu), kBackTag, true, 1, 1));
    trade::addPicture(this, "choujiang.png", {0.5f * win.width - 12, 0.6f * win.height + 15});
    trade::addLabel(this, LoadText(kStartHintText), 24, {0.5f * win.width, 0.1f * win.height}, {0.5f, 0.5f});
    for (int k = 0; k < kWheelPlaces; ++k) trade::addPicture(this, "iconkuang.png", ringPosition(k));
    if (stage::Sprite* frame = frameSpriteOrNull("choujiangselect.png")) {
        frame->setPosition(ringPosition(0));
        frame->setTag(kSelectionTag);
        addChild(frame, 3);
    }
}

// The start button is first made here, after the gift list has arrived, so a draw cannot be
// requested before the draw kind is known. Earlier copies are removed by tag, so a repeated answer
// does not stack a second set.
void LotteryLayer::printfLotteryInf() {
    const stage::Size win = trade::winSize();
    removeChildByTag(kStartMenuTag, true);
    removeChildByTag(kGiftsTag, true);
    if (stage::Node* start = BackGroundLayer::m_addmenu(
            "lottery_start00.png", "lottery_start01.png", {0.2f * win.width, 0.25f * win.height}, this,
            stage::menuHandler(&LotteryLayer::LotteryLayerMenu), kStartTag, true, 1, 1)) {
        start->setTag(kStartMenuTag);
        addChild(start);
    }
    stage::Node* layer = stage::Node::create();
    layer->setTag(kGiftsTag);
    // Between the ring's frames below and the selection frame at 3.
    addChild(layer, 2);
    for (size_t i = 0; i < m_gifts.size(); ++i) {
        const GiftListInf& gift = m_gifts[i];
        const stage::Vec2 at = ringPosition(static_cast<int>(i));
        stage::Node* picture = nullptr;
        if (gift.itemId == 0) {
            picture = frameSpriteOrNull("lottery_jinbi.png");
        } else if (const PackRecord* record = Singleton<packConfiguration>::getInstance()->getSysConf(gift.itemId)) {
            picture = BackGroundLayer::m_addsprite(record->icon.c_str(), record->number);
        }
        // A gift whose item is not in the table, or whose picture is not found, still gets its
        // amount.
        if (picture) {
            picture->setPosition(at);
            layer->addChild(picture);
        }
        trade::addLabel(layer, std::to_string(gift.amount), kAmountFontSize, {at.x, at.y - 35}, {0.5f, 0.5f});
    }
}

// ---- The draw ----------------------------------------------------------------------------------

void LotteryLayer::LotteryLayerMenu(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    if (item->tag() == kBackTag) {
        onBackKey();
    } else if (item->tag() == kStartTag) {
        showWaiting(kRequestTimeout, nullptr, nullptr);
        sendLotteryReq();
    }
}

// Queues one move and one pause per place of the path, the n-th pause lasting n hundredths of a
// second, which is what slows the frame down. For 16 places the moves take 0.16 s and the pauses
// 0.01 × (0 + … + 15) = 1.2 s; with the final 0.5 s the prize appears after 1.86 s.
void LotteryLayer::selectAction(int target) {
    MaskLayer* mask = MaskLayer::create();
    mask->setVisible(false);
    // running() looks for this mask by its tag, so it has to stay until afterAction.
    addChild(mask, kOverlayZ - 1, kRunMaskTag);
    const int laps = (randomSource ? randomSource() & 0x7fffffff : 0) % 2;
    std::vector<stage::FiniteTimeAction*> steps;
    int n = 0;
    for (int p : wheelPath(selectpos, target, laps)) {
        // Advances while the steps are being built, so it already holds the target before the
        // frame starts to move; the next draw continues from there.
        selectpos = p;
        steps.push_back(stage::MoveTo::create(kStepSeconds, ringPosition(p)));
        steps.push_back(stage::DelayTime::create(n * kStepSeconds));
        ++n;
    }
    steps.push_back(stage::DelayTime::create(kFinalPause));
    steps.push_back(stage::CallFunc::create(this, stage::callHandler(&LotteryLayer::afterAction)));
    if (stage::Node* frame = getChildByTag(kSelectionTag))
        frame->runAction(stage::Sequence::create(steps));
    else
        afterAction();
}

// Also called directly when there is no selection frame, so the prize is shown and the mask
// removed even without a run.
void LotteryLayer::afterAction() {
    showMessage(m_prizeText.c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
    removeChildByTag(kRunMaskTag, true);
}

// ---- Commands ----------------------------------------------------------------------------------

void LotteryLayer::sendGiftlistReq() {
    auto* package = NewRequest(kGiftListCommand, SessionFieldsBytes());
    WriteSessionFields(package->GetBuffer());
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&LotteryLayer::httpResponseCallback));
}

void LotteryLayer::sendLotteryReq() {
    // The extra byte is the draw kind written after the session fields.
    auto* package = NewRequest(kDrawCommand, SessionFieldsBytes() + 1);
    WriteSessionFields(package->GetBuffer());
    package->GetBuffer()->Write(static_cast<char>(m_drawKind));
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&LotteryLayer::httpResponseCallback));
}

void LotteryLayer::httpResponseCallback(int code, RecvPackage* package) {
    // Comes before the checks so that the waiting overlay goes away whatever the answer holds.
    hideWaiting();
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    const short command = package->GetCommand();
    const short status = package->GetStatus();
    ReadBuffer* in = package->GetBuffer();
    if (command == kGiftListAnswer) {
        if (status != 0) return;
        if (!ReadGiftList(*in, m_drawKind, m_gifts)) {
            AnswerCutShort(package, this);
            return;
        }
        // An empty list leaves the screen without a start button.
        if (!m_gifts.empty()) printfLotteryInf();
    } else if (command == kDrawAnswer) {
        if (status == 0) {
            // Both fields are read into locals and stored after the cut-short check, so a broken
            // answer leaves the last prize as it was and starts no run.
            const int prizeId = in->GetShort();
            std::string text = in->GetString();
            if (AnswerCutShort(package, this)) return;
            m_prizeId = prizeId;
            m_prizeText = std::move(text);
            selectAction(PrizePlace(m_gifts, m_prizeId));
        } else if (status == 1) {
            showMessage(LoadString(kBusyText), kMessageBoxFail, nullptr, nullptr, nullptr);
        } else if (status == 2) {
            // The server refused the draw for want of coins.
            showMessage(LoadString(kNoCoinsText), kMessageBoxFail, nullptr, nullptr, nullptr);
        }
    }
}
