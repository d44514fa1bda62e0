// Where the hub's buttons lead: feature screens, the pop-up lists that group related features,
// and the Back key's state machine (a list open, the quit question, quitting).
#include "scenes/hub/MainLayer.h"

#include "scenes/help/HelpLayer.h"
#include "scenes/hub/HubDestinations.h"
#include "scenes/hub/HubGuide.h"
#include "scenes/hub/SetUpLayer.h"
#include "shell/App.h"
#include "shell/layers/MaskLayer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/FrameSprite.h"
#include "stage/node/Director.h"
#include "stage/sprite/Sprite.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItemImage.h"

namespace {

// Number of the question's text in the language table, asked when Back is pressed on the idle hub.
constexpr int kQuitQuestionText = 126;
// Shown for the arena's contest and for every feature whose screen is not in this build.
constexpr int kNotAvailableText = 127;

// The closing strips around a list's panel.
constexpr int kStripAboveTag = 111;
// The strip tags have no case in ListLayerMenu and so fall to its default, which acts as Back.
// They must stay 1 or more, since that is what onBackKey takes for an open list.
constexpr int kStripBelowTag = 112;
constexpr int kStripLeftTag = 121;
constexpr int kStripRightTag = 122;

// An invisible button of `size` with its lower-left corner at `at`.
stage::MenuItem* strip(stage::Vec2 at, stage::Size size, int tag, MainLayer* hub) {
    stage::MenuItem* item = stage::MenuItem::create(hub, stage::menuHandler(&MainLayer::ListLayerMenu));
    item->setAnchorPoint({0, 0});
    item->setContentSize(size);
    item->setPosition(at);
    item->setTag(tag);
    return item;
}

stage::MenuItemImage* listButton(const std::string& frame, stage::Vec2 at, int tag, MainLayer* hub) {
    // List entries report to ListLayerMenu and not to toNewLayerMenu, so the two sets of tags may
    // overlap: 14 is the lottery in the hub but the back entry in the shop list.
    stage::MenuItemImage* item = stage::MenuItemImage::createWithFrameNames(
        frame, frame, frame, hub, stage::menuHandler(&MainLayer::ListLayerMenu));
    if (!item) return nullptr;
    item->setPosition(at);
    item->setTag(tag);
    return item;
}

} // namespace

// ---- Feature buttons ---------------------------------------------------------------------------

void MainLayer::toNewLayerMenu(stage::Ref* sender) {
    // The sender is known by its tag alone, which is how two pictures of a feature and the newbie
    // guide can share one case.
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    switch (item->tag()) {
    case 0: replaceWith(HubDestination::Role, {}); break;
    case 1: replaceWith(HubDestination::Skill, {}); break;
    // Entries are numbered in the order of the pictures: here 30, 31 and 32 lead to features and
    // the last, 33, is the back entry. Reordering the pictures therefore changes where they lead.
    case 2: ListLayer({"shitu.png", "haoyou.png", "bangpai00.png", "fanhui00.png"}, 30); break;
    case 3: replaceWith(HubDestination::Journal, {}); break;
    case 4: replaceWith(HubDestination::ChatRooms, {}); break;
    case 5: ListLayer({"shouxin.png", "jianyi.png", "bangzhu.png", "tuichu.png", "fanhui00.png"}, 50); break;
    case 6: ListLayer({"daojushangcheng.png", "main_fangju.png", "main_shipin.png", "fanhui00.png"}, 11); break;
    case 7: ListLayer({"zhuangbei.png", "wuqi.png", "jineng.png", "fanhui00.png"}, 20); break;
    case 9:
        App::appLog("prop menu is clicked!");
        replaceWith(HubDestination::Pack, {});
        break;
    case 10: ListLayer({"tiaozhan00.png", "yingxiongta.png", "jingji.png", "boss.png", "fanhui00.png"}, 40); break;
    case 11: replaceWith(HubDestination::Rankings, {}); break;
    case 12: replaceWith(HubDestination::Podium, {}); break;
    case 13: replaceWith(HubDestination::NearbyPlayers, {}); break;
    case 14: replaceWith(HubDestination::Lottery, {}); break;
    case 15: replaceWith(HubDestination::Tournament, {}); break;
    case 16:
        // The same request as on the first hub of the run. Its answer opens the notice, or nothing
        // when the text is "0".
        showWaiting(kRequestTimeout, nullptr, nullptr);
        sendNoticeReq();
        break;
    case 17: {
        HubDestinationArgs args;
        // The button with this tag is created by showWinner, once a winner is known.
        args.userId = WinerID;
        addOverlay(HubDestination::OtherRole, args);
        break;
    }
    case 18: replaceWith(HubDestination::HillKing, {}); break;
    default: break;
    }
}

void MainLayer::replaceWith(HubDestination destination, const HubDestinationArgs& args) {
    // With no screen to show, the hub stays and the player gets a message. A list that is open
    // stays open too, and m_state still holds its entry's tag, so the next Back closes it.
    if (stage::Layer* screen = createHubDestination(destination, args)) {
        Singleton<App>::getInstance()->replace(screen);
        return;
    }
    showUnavailable();
}

bool MainLayer::addOverlay(HubDestination destination, const HubDestinationArgs& args) {
    // The overlay becomes a child of the hub, which keeps running beneath it. The result lets the
    // caller choose the hub state that fits.
    if (stage::Layer* overlay = createHubDestination(destination, args)) {
        addChild(overlay);
        return true;
    }
    showUnavailable();
    return false;
}

void MainLayer::showUnavailable() {
    showMessage(LoadString(kNotAvailableText), kMessageBoxFail, nullptr, nullptr, nullptr);
}

// ---- Pop-up lists ------------------------------------------------------------------------------

void MainLayer::removeList() { removeChildByTag(kListTag); }

void MainLayer::ListLayer(const std::vector<std::string>& pictures, int firstTag) {
    const float W = m_size.width, H = m_size.height;
    const int n = static_cast<int>(pictures.size());

    // 1. A new container with the dimming mask.
    removeList();
    // The mask, panel, strips and entries all hang under this one node, so removing its tag clears
    // the whole list.
    stage::Node* list = stage::Node::create();
    list->setTag(kListTag);
    // Tells onBackKey that a list is open. ListLayerMenu later overwrites it with the chosen tag,
    // which is also at least 1.
    m_state = 1;
    MaskLayer* mask = MaskLayer::create();
    mask->setPosition(0, 0);
    list->addChild(mask);

    // 2. The panel of two mirrored halves, larger for the long list of places.
    const bool large = n >= 6;
    // Six entries need a taller panel, so the halves grow by a fifth and are set 170 apart instead
    // of 142.
    const float scale = large ? 1.2f : 1.0f;
    const stage::Vec2 halves[2] = {
        large ? stage::Vec2(0.33f * W, 0.5f * H) : stage::Vec2(0.36f * W, 0.5f * H),
        large ? stage::Vec2(0.33f * W + 170, 0.5f * H) : stage::Vec2(0.36f * W + 142, 0.5f * H)};
    stage::Size half;
    for (int i = 0; i < 2; ++i) {
        stage::Sprite* piece = frameSpriteOrNull("ui_main34.png");
        if (!piece) continue;
        piece->setScale(scale);
        // The same frame serves both halves; the second is flipped to make the right side.
        piece->setFlipX(i == 1);
        piece->setPosition(halves[i]);
        list->addChild(piece);
        half = {piece->contentSize().width * scale, piece->contentSize().height * scale};
    }
    // The scaled width and height of one half. The strips below take the panel as 2b wide and c
    // high around the middle of the stage.
    const float b = half.width, c = half.height;

    // 3. Touches around the panel close the list.
    stage::Menu* strips = stage::Menu::create();
    strips->setPosition(0, 0);
    // With H = 800 and c = 400, the upper strip starts at 600 and is 200 high, the lower one fills
    // 0 to 200, and the side strips cover the 400 between them.
    strips->addItem(strip({0, (c + H) / 2}, {W, (H - c) / 2}, kStripAboveTag, this));
    strips->addItem(strip({0, 0}, {W, (H - c) / 2}, kStripBelowTag, this));
    strips->addItem(strip({0, (H - c) / 2}, {W / 2 - b, c}, kStripLeftTag, this));
    strips->addItem(strip({W / 2 + b, (H - c) / 2}, {W / 2 - b, c}, kStripRightTag, this));
    list->addChild(strips);

    // 4. The entries: each picture over its button, or the picture as the button in the long list.
    const int e = (firstTag / 10) % 5 + 5;
    // The tens digit of the first tag picks the button frame: 11 gives ui_main36, 20 gives 37, 30
    // gives 38, 40 gives 39 and 50 wraps round to 35.
    const std::string entryFrame = "ui_main3" + std::to_string(e) + ".png";
    stage::Menu* entries = stage::Menu::create();
    entries->setPosition(0, 0);
    const float x = W / 2 + 5;
    for (int k = 0; k < n; ++k) {
        float y;
        // Each count has its own top row and spacing. With H = 800, five entries lie at 547, 487,
        // 427, 367 and 307. The newbie guide's rectangles are fixed numbers around some of these
        // rows, so both have to change together.
        switch (n) {
        case 3: y = 0.55f * H + 100 - 100 * k; break;
        case 4: y = 0.5f * H + 144 - 72 * k; break;
        case 5: y = 0.54f * H - 5 + 120 - 60 * k; break;
        case 6: y = 0.58f * H + 104 - 52 * k; break;
        // Any other number of pictures would open a panel without entries.
        default: continue;
        }
        if (n == 6) {
            if (auto* item = listButton(pictures[k], {x, y}, firstTag + k, this)) entries->addItem(item);
            continue;
        }
        if (stage::Sprite* picture = frameSpriteOrNull(pictures[k])) {
            picture->setPosition(x, y);
            // Z order 1 keeps the picture above its button, whose menu is added to the list only
            // after the loop.
            list->addChild(picture, 1);
        }
        if (auto* item = listButton(entryFrame, {x, y}, firstTag + k, this)) entries->addItem(item);
    }
    list->addChild(entries);

    // 5. Over the hub.
    addChild(list);

    // 6. The newbie guide's steps in the lists.
    HubGuideAfterListOpened(this, firstTag);
}

void MainLayer::ListLayerMenu(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    const int tag = item->tag();
    // Stored before the choice is acted on. Since every tag in a list is 1 or more, the default
    // case below finds onBackKey in its list-closing branch.
    m_state = tag;
    HubDestinationArgs args;
    switch (tag) {
    case 11:
    case 12:
    case 13:
        // The item shop is shop 3, the armour shop shop 1, the jewel shop shop 2.
        args.shop = tag == 11 ? 3 : tag == 12 ? 1 : 2;
        replaceWith(HubDestination::Shop, args);
        break;
    case 20: replaceWith(HubDestination::Armory, args); break;
    case 21: replaceWith(HubDestination::Weapons, args); break;
    case 22: replaceWith(HubDestination::Skill, args); break;
    case 30: replaceWith(HubDestination::MentorStudent, args); break;
    case 31: replaceWith(HubDestination::Friends, args); break;
    case 32: replaceWith(HubDestination::FactionEntry, args); break;
    case 40: replaceWith(HubDestination::Challenge, args); break;
    case 41: replaceWith(HubDestination::HeroTower, args); break;
    // The list stays open behind the message.
    case 42: showMessage(LoadString(kNotAvailableText), kMessageBoxFail, nullptr, nullptr, nullptr); break;
    case 43:
        // The places take over from the arena's list: ListLayer removes the old list and sets the
        // state to 1 again. Their back entry, 65, closes the list and does not return to the
        // arena's.
        ListLayer({"cunwaishulin.png", "youjingsenlin.png", "miyunxiaojing.png", "wujishamo.png", "morihuoshan.png",
                   "fanhui00.png"},
                  60);
        break;
    case 50: replaceWith(HubDestination::Inbox, args); break;
    case 51:
        // The list goes before the form is laid over the hub. m_state still holds 51 here, so it
        // has to be set anew, or Back would look for a list that is gone.
        removeList();
        // The form takes the Back key itself; the hub then only goes back to idle, so the quit
        // question still comes first.
        m_state = addOverlay(HubDestination::Suggestion, args) ? kStateOverlay : kStateIdle;
        break;
    case 52: Singleton<App>::getInstance()->replace(HelpLayer::create()); break;
    case 53:
        removeList();
        Singleton<App>::getInstance()->replace(SetUpLayer::create());
        break;
    case 60:
    case 61:
    case 62:
    case 63:
    case 64:
        // Tags 60 to 64 become places 1 to 5.
        args.bossPlace = tag - 59;
        replaceWith(HubDestination::Boss, args);
        break;
    // Takes the back entries 14, 23, 33, 44, 54 and 65 as well as the four closing strips.
    default: onBackKey(); break;
    }
}

// ---- Back key ----------------------------------------------------------------------------------

void MainLayer::onBackKey() {
    // From idle, Back asks the question and moves to quitting; a further Back in that state ends
    // the game. With a list open, it only closes the list. The state changes here and not in the
    // message box.
    if (m_state == kStateIdle) {
        showMessage(LoadString(kQuitQuestionText), kMessageBoxChoice, this, stage::menuHandler(&MainLayer::QuitGame),
                    nullptr);
        m_state = kStateQuitting;
    } else if (m_state >= 1) {
        removeList();
        m_state = kStateIdle;
    } else if (m_state == kStateQuitting) {
        stage::Director::instance().end();
    } else {
        // Reached with kStateOverlay: this Back only returns the hub to idle, and the one after it
        // brings the question.
        m_state = kStateIdle;
    }
}

void MainLayer::QuitGame(stage::Ref*) {
    // Sets the state itself, so that onBackKey takes the branch that ends the game whatever the
    // state was when OK was pressed.
    m_state = kStateQuitting;
    onBackKey();
}
