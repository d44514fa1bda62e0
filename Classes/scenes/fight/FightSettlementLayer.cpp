// The fight settlement: building, the buttons, commands 48 and 46 and closing.
#include "scenes/fight/FightSettlementLayer.h"

#include "data/GameData.h"
#include "data/UserInfo.h"
#include "scenes/fight/FightPictures.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/RequestPackage.h"
#include "scenes/fight/SettlementLinks.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/MaskLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/ComClass.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/GameStyle.h"
#include "shell/widgets/Ink.h"
#include "stage/actions/CompositeActions.h"
#include "stage/actions/IntervalActions.h"
#include "stage/node/Director.h"
#include "stage/sprite/Animation.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"

namespace {
// Shows the outcome of the last fight held in the GameData singleton and runs the buttons under
// it. Entering the stage builds the content once; the panel and claim buttons report to one
// handler that tells them apart by tag. Claim and add-friend put up the waiting cover and send a
// request, and both answers return to one response callback that tells them apart by command
// number. Every way of closing ends in one guarded function, which also hands a chat fight back to
// its polling. Building, requests and closing each read GameData afresh, so its fight must stay
// the same while the layer is open.
constexpr int kNoRewardText = 283;
constexpr int kFriendRefusedText = 261;

GameData* gameData() { return Singleton<GameData>::getInstance(); }

// The boss fight and the friend challenge show only the claim and back buttons.
bool ClaimOnly(FightSource source) { return source == kFightSourceBoss || source == kFightSourceFriendChallenge; }

// Adds one decorative picture, optionally mirrored. A missing frame is skipped, so the rest of the
// screen still builds without it.
void addFramePicture(stage::Node* parent, const char* frame, stage::Vec2 at, bool flipX = false, bool flipY = false) {
    stage::Sprite* picture = frameSpriteOrNull(frame);
    if (!picture) return;
    picture->setPosition(at);
    picture->setFlipX(flipX);
    picture->setFlipY(flipY);
    parent->addChild(picture);
}

// Unlike the decorations, a button asks for a placeholder when its frame is missing, so it can
// still be shown and tapped. The tag must be set here because the shared handler picks the action
// from it alone.
stage::MenuItemSprite* pictureItem(const char* frame, int tag, stage::Ref* target, stage::MenuHandler handler) {
    stage::Sprite* picture = frameSpriteOrPlaceholder(frame);
    if (!picture) return nullptr;
    // The same sprite serves as the normal and the pressed picture, so the button has no separate
    // pressed look.
    stage::MenuItemSprite* item = stage::MenuItemSprite::create(picture, picture, target, handler);
    item->setTag(tag);
    return item;
}
} // namespace

// ---- Building ----------------------------------------------------------------------------------

FightSettlementLayer* FightSettlementLayer::create() { return stage::createObject<FightSettlementLayer>(); }

bool FightSettlementLayer::init() { return BaseLayer::init(); }

// A node can enter the stage more than once. Without the flag a second entry would add a second
// set of pictures, labels and menus over the first.
void FightSettlementLayer::onEnter() {
    BaseLayer::onEnter();
    if (m_built) return;
    m_built = true;
    loadGameResource();
}

// The hub's sheets are uploaded from here because drawing is where the renderer is at hand; the
// layer's own drawing goes first.
void FightSettlementLayer::draw(stage::Renderer& renderer, const stage::DrawContext& context) {
    BaseLayer::draw(renderer, context);
    UploadHubSheets(renderer);
}

// The parchment is held weakly, so it is checked for null: before the content is built, or if the
// background had no such picture, the answer is false and the screen beneath goes on being drawn.
// The opacity must be exactly 255, as anything less lets that screen show through.
bool FightSettlementLayer::coversScreen() const {
    const stage::Sprite* parchment = m_parchment.get();
    return isVisible() && opacity() == 255 && parchment && parchment->paintsWholeScreen();
}

void FightSettlementLayer::loadGameResource() {
    const float w = winSize().width, h = winSize().height;
    MaskLayer* mask = MaskLayer::create();
    addChild(mask);
    stage::Node* background = ComClass::getBgSprite(2, false, "title_06.png");
    addChild(background);
    // The parchment is recognised by its frame name among the background's direct children. If
    // that frame is renamed or nested deeper, it is no longer found: the mask stays drawn and
    // coversScreen() stays false.
    for (stage::Node* child : background->children()) {
        auto* picture = dynamic_cast<stage::Sprite*>(child);
        if (picture && picture->inspectFrame() == "background.png") m_parchment.reset(picture);
    }
    // The (opaque) parchment covers the whole screen over the mask: the mask keeps the touches
    // from the screen beneath but need not be drawn, a full-screen blend each frame.
    if (mask && m_parchment.get() && m_parchment.get()->paintsWholeScreen()) mask->setOpacity(0);

    // One corner picture serves all four corners: as it is at the top left, flipped in x on the
    // right and in y at the bottom.
    addFramePicture(this, "kuang.png", {0.3f * w, 0.66f * h - 20});
    addFramePicture(this, "kuang.png", {0.7f * w, 0.66f * h - 20}, true, false);
    addFramePicture(this, "kuang.png", {0.3f * w, 0.3f * h + 60}, false, true);
    addFramePicture(this, "kuang.png", {0.7f * w, 0.3f * h + 60}, true, true);
    addFramePicture(this, "Bgpattern.png", {w / 2, h / 2});

    const FightingInfo info = gameData()->getFightingInfo();
    addFramePicture(this, info.isLost != 0 ? "loselogo.png" : "winlogo.png", {135, 670});

    addResultText();
    addButtons();
    if (gameData()->getUpgrade()) addLevelUpAnimation();
    PlaceSettlementGuide(this);
}

// The text and the blinking follow the same level-up flag: getUpgradeStr() returns the level-up
// text first whenever the flag is set, so the blinking text is that one and not an amount.
void FightSettlementLayer::addResultText() {
    const std::string text = gameData()->getUpgradeStr();
    stage::Label* label = stage::Label::create(text, kGameFont, 25, stage::Size(345, 0));
    if (!label) return;
    // The anchor is the middle of the left edge, so the text starts at x = 70 whatever its length
    // and a taller text grows evenly up and down around y = 185. With the width of 345 it ends at
    // x = 415.
    label->setAnchorPoint({0, 0.5f});
    label->setPosition(70, 185);
    label->setColor(kParchmentInk);
    addChild(label);
    if (gameData()->getUpgrade()) {
        // A quarter second out and a quarter second in make one blink every half second, for as
        // long as the label lives.
        label->runAction(stage::RepeatForever::create(
            stage::Sequence::create({stage::FadeOut::create(0.25f), stage::FadeIn::create(0.25f)})));
    }
}

// The back button is made for every source. Boss fights and friend challenges then get a claim
// button in the same menu and leave early; the other sources get the five-button panel in the
// middle.
void FightSettlementLayer::addButtons() {
    const float w = winSize().width, h = winSize().height;
    stage::Menu* backMenu = stage::Menu::create();
    backMenu->setPosition(0, 0);
    if (stage::MenuItemSprite* back = ComClass::getMenuItemSprite(
            1, "fanhui.png", this, stage::menuHandler(&FightSettlementLayer::menubreakCallback))) {
        back->setPosition(w - 100, 36);
        backMenu->addItem(back);
    }
    addChild(backMenu);

    if (ClaimOnly(gameData()->getSource())) {
        if (stage::MenuItemSprite* award = ComClass::getMenuItemSprite(
                1, "award.png", this, stage::menuHandler(&FightSettlementLayer::menuMenuLayerCallback))) {
            // The tag is what makes the shared handler treat this as a claim; without it a tap
            // would not reach the claim case.
            award->setTag(kClaimTag);
            award->setPosition(100, 36);
            backMenu->addItem(award);
        }
        return;
    }

    stage::Node* panel = stage::Node::create();
    panel->setPosition(w / 2, h / 2);
    if (stage::Sprite* top = frameSpriteOrNull("Bg_menu.png")) {
        top->setAnchorPoint({0.5f, 0});
        top->setPosition(0, 0);
        panel->addChild(top);
    }
    if (stage::Sprite* bottom = frameSpriteOrNull("Bg_menu.png")) {
        bottom->setFlipY(true);
        bottom->setAnchorPoint({0.5f, 1});
        // The top half grows upward from y = 0 and this flipped half hangs down from y = 0.5, so
        // the two overlap by half a point and leave no gap at the joint.
        bottom->setPosition(0, 0.5f);
        panel->addChild(bottom);
    }
    struct Button {
        const char* frame;
        int tag;
        float y;
    };
    // The heights are relative to the panel's centre and 35 points apart, from 70 above it to 70
    // below. Each tag needs a case in menuMenuLayerCallback(), or its button does nothing.
    const Button buttons[] = {{"shengli4.png", kClaimTag, 70},
                              {"shengli8.png", kFightAgainTag, 35},
                              {"shengli7.png", kAddFriendTag, 0},
                              {"shengli5.png", kRoleTag, -35},
                              {"shengli6.png", kCloseTag, -70}};
    stage::Menu* menu = stage::Menu::create();
    menu->setPosition(0, 0);
    for (const Button& b : buttons) {
        if (stage::MenuItemSprite* item =
                pictureItem(b.frame, b.tag, this, stage::menuHandler(&FightSettlementLayer::menuMenuLayerCallback))) {
            item->setPosition(0, b.y);
            menu->addItem(item);
        }
    }
    panel->addChild(menu);
    addChild(panel);
}

void FightSettlementLayer::addLevelUpAnimation() {
    stage::Sprite* sprite = frameSpriteOrNull("shengjitx01.png");
    if (!sprite) return;
    sprite->setPosition(240, 600);
    // Six frames played twice, 0.1 s each, then a fade.
    stage::Animation* animation = stage::Animation::create();
    // The remainder wraps the count: i = 0 to 5 gives frames 1 to 6, and i = 6 to 11 gives them
    // again. The twelve frames last 1.2 s before the one-second fade.
    for (int i = 0; i < 12; ++i) animation->addSpriteFrameWithName(frameNameWithNumber("shengjitx0%d.png", i % 6 + 1));
    animation->setDelayPerUnit(0.1f);
    sprite->runAction(stage::Sequence::create({stage::Animate::create(animation), stage::FadeOut::create(1.0f)}));
    addChild(sprite);
}

// ---- Buttons -----------------------------------------------------------------------------------

void FightSettlementLayer::menuMenuLayerCallback(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    // The two cases that send a request put up the waiting cover first; httpResponseCallback()
    // takes it down again.
    switch (item->tag()) {
    case kClaimTag:
        showWaiting(kRequestTimeout, nullptr, nullptr);
        sendClaimReq();
        break;
    case kFightAgainTag:
        // The request goes out before the layer closes because it needs parent(), which is gone
        // after removal. Passing true keeps the closing step from resuming chat polling while a
        // new fight is being asked for.
        RequestFightAgain(gameData()->getSource(), parent());
        thisRemoveFromParentAndCleanup(true);
        break;
    case kAddFriendTag:
        showWaiting(kRequestTimeout, nullptr, nullptr);
        sendAddFriendReq();
        break;
    case kRoleTag:
        // The role view becomes a child of this layer, so it goes away together with the
        // settlement.
        if (stage::Node* role = CreateOpponentRole(gameData()->getFightingInfo().rightId)) addChild(role);
        break;
    case kCloseTag: thisRemoveFromParentAndCleanup(false); break;
    default: break;
    }
}

void FightSettlementLayer::menubreakCallback(stage::Ref*) { thisRemoveFromParentAndCleanup(false); }

void FightSettlementLayer::sendClaimReq() {
    // The extra byte in the size is the flag written last: 0 for a boss fight, 1 for any other
    // source. The size and the writes must be changed together.
    auto* package = NewRequest(kClaimCommand, SessionFieldsBytes() + 1);
    WriteSessionFields(package->GetBuffer());
    package->GetBuffer()->Write(static_cast<char>(gameData()->getSource() == kFightSourceBoss ? 0 : 1));
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&FightSettlementLayer::httpResponseCallback));
}

void FightSettlementLayer::sendAddFriendReq() {
    auto* package =
        NewRequest(kAddFriendCommand, SessionFieldsBytes() + StringFieldBytes(gameData()->getFightingInfo().rightId));
    WriteSessionFields(package->GetBuffer());
    package->GetBuffer()->Write(gameData()->getFightingInfo().rightId.c_str());
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&FightSettlementLayer::httpResponseCallback));
}

// ---- Answers -----------------------------------------------------------------------------------

void FightSettlementLayer::httpResponseCallback(int code, RecvPackage* package) {
    // The waiting cover comes down before anything is checked, so a failed answer does not leave
    // the buttons blocked. The package is read only after errorHandler() has declined to deal with
    // it.
    hideWaiting();
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    ReadBuffer* in = package->GetBuffer();
    const short command = package->GetCommand();
    // An answer carries its request's command plus a fixed offset, so claim 48 comes back as 1048.
    if (command == kClaimCommand + kGameAnswerOffset) {
        if (package->GetStatus() == 0) {
            const std::string text = in->GetString();
            if (AnswerCutShort(package, this)) return;
            // The OK button of this message is what closes the settlement, through
            // menuRemoveLayer(). The other messages here pass no handler, so the layer stays open
            // after them.
            showMessage(text.c_str(), kMessageBoxSuccess, this,
                        stage::menuHandler(&FightSettlementLayer::menuRemoveLayer), nullptr);
        } else if (package->GetStatus() == 2) {
            showMessage(LoadText(kNoRewardText).c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        }
    } else if (command == kAddFriendCommand + kGameAnswerOffset) {
        // Here the result is the first byte of the body, not the package status as for the claim.
        // It must be read before the text that follows it.
        if (in->GetChar() == 0) {
            const std::string text = in->GetString();
            if (AnswerCutShort(package, this)) return;
            showMessage(text.c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        } else {
            showMessage(LoadText(kFriendRefusedText).c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        }
    }
}

// ---- Closing -----------------------------------------------------------------------------------

void FightSettlementLayer::menuRemoveLayer(stage::Ref*) {
    // The guide is placed first because closing detaches the layer, and parent() would then no
    // longer give the screen beneath.
    PlaceGuideAfterClaim(parent());
    thisRemoveFromParentAndCleanup(false);
}

void FightSettlementLayer::thisRemoveFromParentAndCleanup(bool fightAgain) {
    // Several buttons and the message box can ask to close. The flag lets the first through, so
    // chat polling is not resumed twice and the layer is not removed twice.
    if (m_closing) return;
    m_closing = true;
    // This has to run before the removal, as it needs parent(). When the same opponent is fought
    // again the transport is left where it is.
    if (gameData()->getSource() == kFightSourceChat && !fightAgain) {
        Singleton<HttpConnect>::getInstance()->setHttpUrl(SupportServerURL());
        ResumeChatPolling(parent());
    }
    // Kept alive to the end of the frame: the button or message box that closed it is still running.
    retain();
    // This balances the retain() above: the extra reference is dropped later by the autorelease
    // pool, not at once.
    autorelease();
    removeFromParent(true);
}
