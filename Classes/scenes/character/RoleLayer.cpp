// The role sheet: the frame, command 10, drawing the sheet, the buttons and closing.
#include "scenes/character/RoleLayer.h"

#include "hexrig/protocol/RequestPackage.h"
#include "shell/widgets/GameStyle.h"

#include <cstdio>

#include "data/GameData.h"
#include "data/UserInfo.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "scenes/character/RoleLinks.h"
#include "scenes/entry/HubEntrance.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/layers/MaskLayer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/BackGroundLayer.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/Ink.h"
#include "stage/node/Director.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"

int RoleLayer::m_tag = RoleLayer::kOwnRole;

namespace {

// An answer carries the number of its command plus the offset, so request 10 comes back as 1010.
// The response handler ignores packages with another number.
constexpr short kRoleAnswer = RoleLayer::kRoleCommand + kGameAnswerOffset;

// Texts.
constexpr int kLevelSuffixText = 0;
constexpr int kMaleText = 1;
constexpr int kFemaleText = 2;
constexpr int kOwnIdText = 3;
// The tag of an icon is added to this number to find its caption, so these six texts must stay
// consecutive and in icon order.
constexpr int kFirstCaptionText = 4; // captions of icons 0 .. 5 are texts 4 .. 9
constexpr int kNoVipCaptionText = 10;
constexpr int kVipCaptionText = 11;
constexpr int kFirstAttributeText = 12; // the eleven row labels are texts 12 .. 22
constexpr int kFightsUnitText = 23;
constexpr int kBusyText = 28;
constexpr int kNoSuchPlayerText = 315;
constexpr int kComingSoonText = 127;

constexpr float kHeadFontSize = 24;
constexpr float kGridFontSize = 16;
constexpr float kCaptionFontSize = 16;
// The least space between two words of the header line.
constexpr float kHeaderGap = 6;
// Lines that lie on the parchment rather than in a panel are drawn dark to be read.
constexpr float kStatusPictureScale = 1.8f;
constexpr int kAttributeRows = 11;
const char* const kFont = kGameFont;

GameData* gameData() { return Singleton<GameData>::getInstance(); }

// Gives null when the label can't be made, and then nothing is added to the parent. A caller that
// goes on to change the label has to test the result first.
stage::Label* addLabel(stage::Node* parent, const std::string& text, float size, stage::Vec2 at, stage::Vec2 anchor) {
    stage::Label* label = stage::Label::create(text, kFont, size);
    if (!label) return nullptr;
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    parent->addChild(label);
    return label;
}

stage::Sprite* addPicture(stage::Node* parent, const std::string& frame, stage::Vec2 at) {
    // A frame missing from the loaded pictures gives null here, so the picture is left out and the
    // rest of the sheet is still drawn.
    stage::Sprite* picture = frameSpriteOrNull(frame);
    if (!picture) return nullptr;
    picture->setPosition(at);
    parent->addChild(picture);
    return picture;
}

// The pattern must hold exactly one conversion for a long long: "%lld%%" with 75 gives "75%". Text
// beyond 63 characters is cut off, because snprintf keeps within the buffer and ends it with a
// zero.
std::string format(const char* pattern, long long a) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, a);
    return text;
}

// Keeps a label within `width` points by scaling it down (never up).
void fitWidth(stage::Label* label, float width) {
    if (!label) return;
    // A label 120 points wide that has to fit into 90 gets the scale 90 / 120 = 0.75. One that
    // already fits keeps its scale, and the test for a positive width keeps an empty label out of
    // the division.
    const float natural = label->contentSize().width;
    if (natural > width && natural > 0) label->setScale(width / natural);
}

// The head picture by sex: "touxiang01.png" for 1, otherwise number sex + 11.
int headNumberForSex(int sex) { return sex == 1 ? 1 : sex + 11; }

} // namespace

// ---- Creation ----------------------------------------------------------------------------------

RoleLayer* RoleLayer::create() { return stage::createObject<RoleLayer>(); }

// The id is set after create() because init() fills in the player's own. The mode goes into the
// shared variable, which the sheet copies when it enters the stage, so add the returned sheet
// before another one is created or destroyed.
RoleLayer* RoleLayer::createOtherRole(const std::string& userId, int mode) {
    RoleLayer* role = create();
    if (!role) return nullptr;
    role->otherUserID = userId;
    m_tag = mode;
    return role;
}

bool RoleLayer::init() {
    if (!BaseLayer::init()) return false;
    // The topic has to be saved here, before loadGameResource() sets the sheet's own, so that
    // closing another player's sheet can give the screen below its help back.
    m_savedHelp = gameData()->getWitchHelp();
    otherUserID = UserInfo::qelId;
    App::appLog("all init finish, start role");
    return true;
}

RoleLayer::~RoleLayer() {
    // Without this reset, a sheet later made by plain create() would inherit the mode of the one
    // that has just gone.
    m_tag = kOwnRole;
    App::appLog("end role");
}

void RoleLayer::onEnter() {
    BaseLayer::onEnter();
    // A layer can enter the stage more than once, for example when a scene pushed over it is left.
    // The guard keeps such a return from building a second frame and sending the request again.
    if (m_built) return;
    m_built = true;
    // The mode is read once: a later sheet changing the shared value does not change how this
    // one closes.
    m_mode = m_tag;
    // The frame depends on m_mode for its buttons and captions, so it is built after the mode is
    // taken. The overlay goes up before the request is sent, because the response handler takes it
    // down.
    loadGameResource();
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendRoleReq();
}

// ---- Positions ---------------------------------------------------------------------------------

stage::Vec2 RoleLayer::statusIconPosition(int i) {
    // Icons lie four to a row, 66 points apart, with rows 60 points apart. Icon 5 is in column 1
    // of row 1, which gives x = 0.4 * width + 66 and y = 0.8 * height - 68.
    stage::Size win = winSize();
    return {0.4f * win.width + static_cast<float>(i % 4) * 66, 0.8f * win.height - 8 - static_cast<float>(i / 4) * 60};
}

namespace {
// Splits the eleven rows into three blocks: 0 and 1, 2 to 7, and 8 to 10. The gap is measured from
// the top, so the third block carries both spaces of 12 points, 24 in all.
float attributeGap(int i) { return i < 2 ? 0.0f : (i < 8 ? 12.0f : 24.0f); }
} // namespace

stage::Vec2 RoleLayer::attributeLabelPosition(int i) {
    stage::Size win = winSize();
    // Two columns, filled left to right. Row 8 falls in the left column of the fifth line: 170 + 4
    // * 35 + 24 = 334 points below 0.8 * height.
    return {0.4f * win.width + static_cast<float>(i % 2) * 140,
            0.8f * win.height - 170 - static_cast<float>(i / 2) * 35 - attributeGap(i)};
}

// Uses the same grid as the labels, moved 30 points right and 2 down. The label is centred on its
// point while the value starts at its own, so a long value grows to the right, away from its
// label. Change the two functions together.
stage::Vec2 RoleLayer::attributeValuePosition(int i) {
    stage::Size win = winSize();
    return {0.4f * win.width + 30 + static_cast<float>(i % 2) * 140,
            0.8f * win.height - 172 - static_cast<float>(i / 2) * 35 - attributeGap(i)};
}

// ---- Frame -------------------------------------------------------------------------------------

void RoleLayer::addButton(const char* caption, stage::Vec2 at, int tag) {
    // The buttons share one handler, which tells them apart by the tag given here.
    addChild(BackGroundLayer::m_addmenu("Bg_button1.png", caption, at, this,
                                        stage::menuHandler(&RoleLayer::roleLayerMenu), tag, true, 1, 1));
}

void RoleLayer::loadGameResource() {
    // Kept for printfRoleInf(), which places its texts and pictures by the same size as this
    // frame.
    m_winSize = winSize();
    const float w = m_winSize.width, h = m_winSize.height;

    // The title picture is handed over through a shared variable, so it must be set before the
    // background is created.
    BackGroundLayer::biaotiname = "renwuxinxi.png";
    addChild(BackGroundLayer::create());

    // Another player's sheet lies over a live screen and needs the mask to hold touches back from
    // it. The own sheet is a scene of its own and has nothing below it.
    if (!showsOwnRole()) {
        // Invisible, but it takes every touch that the sheet's own buttons do not.
        MaskLayer* mask = MaskLayer::create();
        mask->setVisible(false);
        addChild(mask, 0, kMaskTag);
        addButton("fasong.png", {0.2f * w, 36}, kMessageTag);
        addButton("title_zhuangbei.png", {0.3f * w, 120}, kArmoryTag);
        addButton("title_pershop.png", {0.7f * w, 120}, kShopTag);
    } else {
        // On the own sheet the shop button takes the bottom left place, which the message button
        // has on another player's.
        addButton("title_pershop.png", {0.2f * w, 36}, kShopTag);
    }
    addButton("fanhui.png", {0.8f * w, 36}, kBackTag);

    // Two frame bands: the status row with its caption, and the attribute grid.
    addChild(BackGroundLayer::tankuangBG({0.06f * w, 0.8f * h + 30}, {0.88f * w, 160}));
    addChild(BackGroundLayer::tankuangBG({0.06f * w, 0.8f * h - 155}, {0.88f * w, 245}));
    addPicture(this, "dangqianzhuangtai.png", {0.2f * w, 0.8f * h});
    addPicture(this, "renwushuxing.png", {0.2f * w, 0.8f * h - 170});
    addPicture(this, "suoshubangpai.png", {0.2f * w, 0.3f * h - 42});

    // With the menu at the origin, the positions of its items are the same as positions on this
    // layer.
    stage::Menu* icons = stage::Menu::create();
    icons->setPosition(0, 0);
    for (int i = 0; i < kStatusIconCount; ++i) {
        stage::Sprite* frame = frameSpriteOrPlaceholder("iconkuang.png");
        // The menu item needs a node to show. An empty sprite stands in when even the placeholder
        // can't be had, so the seven items and their tags stay complete.
        if (!frame) frame = stage::Sprite::create();
        stage::MenuItemSprite* item =
            stage::MenuItemSprite::create(frame, nullptr, this, stage::menuHandler(&RoleLayer::roleStatusMenu));
        // The tag is the icon's index. roleStatusMenu() picks the caption by it, and
        // printfRoleInf() puts the item back in its place by it.
        item->setTag(i);
        item->setPosition(statusIconPosition(i));
        icons->addItem(item);
    }
    addChild(icons, 0, kStatusMenuTag);

    // The labels don't depend on the answer, so they belong to the layer and not to the sheet node
    // that is thrown away at each redraw.
    for (int i = 0; i < kAttributeRows; ++i)
        addLabel(this, LoadText(kFirstAttributeText + i), kGridFontSize, attributeLabelPosition(i), {0.5f, 0.5f});

    if (showsOwnRole()) {
        if (stage::Label* id = addLabel(this, LoadText(kOwnIdText), kHeadFontSize, {0.6f * w, 0.9f * h + 5}, {0, 0.5f}))
            id->setColor(kParchmentInk);
    }

    // The topic is set first because the help button is made for the topic in force at that
    // moment.
    gameData()->setWitchHelp(kHelpRole);
    if (stage::Node* help = CreateContextHelp()) addChild(help);
}

// ---- Command 10 --------------------------------------------------------------------------------

void RoleLayer::sendRoleReq() {
    // The size passed here has to match the fields written below, in this case the shown player's
    // id and the session token. A field added to the request must be counted here as well.
    auto* package = NewRequest(kRoleCommand, StringFieldBytes(showsOwnRole() ? UserInfo::qelId : otherUserID) +
                                                 StringFieldBytes(UserInfo::token));
    WriteBuffer* out = package->GetBuffer();
    // The own sheet asks with the player's own id whatever otherUserID holds, and this choice has
    // to be the same as in the size above.
    out->Write((showsOwnRole() ? UserInfo::qelId : otherUserID).c_str());
    out->Write(UserInfo::token.c_str());
    Singleton<HttpConnect>::getInstance()->send(package, this, httpResponseHandler(&RoleLayer::httpResponseCallback));
}

void RoleLayer::httpResponseCallback(int code, RecvPackage* package) {
    // Comes before any test, so the waiting overlay also goes when the request failed or the
    // answer is refused.
    hideWaiting();
    // A true result means the error has been dealt with, and the package must not be read any
    // further.
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    if (package->GetCommand() != kRoleAnswer) return;
    switch (package->GetStatus()) {
    case 0: {
        // An answer that can't be read whole gives no value. The record and the sheet already
        // shown then stay as they are.
        std::optional<UserInf> info = ReadAnswer(package, this, ReadRoleInfo);
        if (!info) break;
        // The list holds one record at most, since a new answer replaces the old one. Drawing
        // comes after this because it reads the list.
        m_userList.assign(1, std::move(*info));
        printfRoleInf();
        break;
    }
    case 1: showMessage(LoadText(kBusyText).c_str(), kMessageBoxFail, nullptr, nullptr, nullptr); break;
    case 2: showMessage(LoadText(kNoSuchPlayerText).c_str(), kMessageBoxFail, nullptr, nullptr, nullptr); break;
    default: break;
    }
}

// ---- The sheet ---------------------------------------------------------------------------------

void RoleLayer::printfRoleInf() {
    // front() on an empty vector is undefined, so nothing is drawn before the first record has
    // arrived.
    if (m_userList.empty()) return;
    const UserInf& u = m_userList.front();
    const float w = m_winSize.width, h = m_winSize.height;

    // Everything drawn from the answer lies in one node, so a second answer redraws cleanly.
    removeChildByTag(kSheetTag, true);
    // Both pointed at children of the node just removed. They are cleared at once, so that a tap
    // can't reach a deleted label or frame if creating the new one fails.
    m_caption = nullptr;
    m_selectFrame = nullptr;
    stage::Node* sheet = stage::Node::create();
    // Depth 1 puts the answer's texts and icons above the frame's children at depth 0, among them
    // the icon menu.
    addChild(sheet, 1, kSheetTag);

    // The order matters, because the width limit below picks the sex word by its index 1. That
    // word starts at 0.4 * w + 20 and the caption at 0.6 * w, so with a width of 640 it may take
    // 128 - 20 - 6 = 102 points.
    stage::Label* header[] = {
        addLabel(sheet, std::to_string(u.level) + LoadText(kLevelSuffixText), kHeadFontSize, {0.25f * w, 0.9f * h + 4},
                 {0, 0.5f}),
        addLabel(sheet, LoadText(u.sex == 1 ? kMaleText : kFemaleText), kHeadFontSize, {0.4f * w + 20, 0.9f * h + 4},
                 {0, 0.5f}),
        addLabel(sheet, u.name, kHeadFontSize, {0.25f * w, 0.9f * h - 30}, {0, 0.5f}),
        showsOwnRole() ? addLabel(sheet, UserInfo::qelId, kHeadFontSize, {0.6f * w + 30, 0.9f * h + 5}, {0, 0.5f})
                       : nullptr,
        addLabel(sheet, u.factionName, kHeadFontSize, {0.3f * w + 10, 0.3f * h - 42}, {0, 0.5f}),
    };
    for (stage::Label* label : header)
        if (label) label->setColor(kParchmentInk);
    // On the own sheet the sex word sits between the level and the identifier caption: a long
    // word is drawn smaller rather than running into the caption.
    if (showsOwnRole()) fitWidth(header[1], 0.2f * w - 20 - kHeaderGap);

    // A sex without a head picture shows no head.
    addPicture(sheet, frameNameWithNumber("touxiang%02d.png", headNumberForSex(u.sex)), {0.18f * w, 0.9f * h - 15});

    if (auto* icons = dynamic_cast<stage::Menu*>(getChildByTag(kStatusMenuTag))) {
        for (stage::Node* item : icons->children()) item->setPosition(statusIconPosition(item->tag()));
    }
    // Each redraw selects icon 0 again, and the caption below starts with that icon's text to
    // match.
    m_selectFrame = addPicture(sheet, "icon_kuang01.png", statusIconPosition(0));
    // The width of 0.8 * w makes a long caption wrap inside the status band.
    if (stage::Label* caption =
            stage::Label::create(LoadText(kFirstCaptionText), kFont, kCaptionFontSize, stage::Size(0.8f * w, 0))) {
        caption->setAnchorPoint({0, 0.5f});
        caption->setPosition(0.1f * w, 0.8f * h - 115);
        sheet->addChild(caption);
        m_caption = caption;
    }

    // The values must stand in the order of the row labels, as both are placed by the same index.
    // The second balance comes before the first, and the six attributes fill rows 2 to 7, the
    // middle block of the grid. A value left out would shift those after it under wrong labels.
    const std::string values[kAttributeRows] = {
        std::to_string(u.secondBalance),
        std::to_string(u.firstBalance),
        std::to_string(u.attribute[0]),
        std::to_string(u.attribute[1]),
        std::to_string(u.attribute[2]),
        std::to_string(u.attribute[3]),
        std::to_string(u.attribute[4]),
        std::to_string(u.attribute[5]),
        format("%lld%%", RolePercentage(u.currentValue, u.baseValue)),
        std::to_string(u.baseValue) + LoadText(kFightsUnitText),
        std::to_string(u.pairCurrent) + "/" + std::to_string(u.pairLimit),
    };
    for (int i = 0; i < kAttributeRows; ++i)
        addLabel(sheet, values[i], kGridFontSize, attributeValuePosition(i), {0, 0.5f});

    // The mark is created in either case and hidden for a player without VIP.
    if (stage::Sprite* vip = addPicture(sheet, "vip.png", {0.14f * w, 0.9f * h + 5})) vip->setVisible(u.vip);

    // Flag and icon share an index: five flags from the array, then the separate sixth, then VIP
    // as the last.
    const bool flags[kStatusIconCount] = {
        u.statusFlag[0], u.statusFlag[1], u.statusFlag[2], u.statusFlag[3], u.statusFlag[4], u.statusFlag6, u.vip};
    // Counts from 1 because the pictures do, while places count from 0. VIP is k = 7, so it shows
    // "zt_icon_07.png" at place 6.
    for (int k = 1; k <= kStatusIconCount; ++k) {
        if (!flags[k - 1]) continue;
        if (stage::Sprite* icon =
                addPicture(sheet, frameNameWithNumber("zt_icon_0%d.png", k), statusIconPosition(k - 1)))
            icon->setScale(kStatusPictureScale);
    }
}

void RoleLayer::roleStatusMenu(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    const int t = item->tag();
    // The tag becomes part of a text number below, so a value outside the icons would show an
    // unrelated text.
    if (t < 0 || t >= kStatusIconCount) return;
    int text = kFirstCaptionText + t;
    // Tags 0 to 5 lead straight to texts 4 to 9, so tag 3 shows text 7. The last icon has two
    // texts, chosen by the player's VIP flag, and counts as not VIP until the record arrives.
    if (t == kStatusIconCount - 1) {
        const bool vip = !m_userList.empty() && m_userList.front().vip;
        text = vip ? kVipCaptionText : kNoVipCaptionText;
    }
    // Before the sheet arrives there is no caption to change.
    if (m_caption) m_caption->setString(LoadText(text));
    if (m_selectFrame) m_selectFrame->setPosition(statusIconPosition(t));
}

// ---- Buttons -----------------------------------------------------------------------------------

void RoleLayer::showComingSoon() {
    // The common reply when a link to another screen gives null.
    showMessage(LoadText(kComingSoonText).c_str(), kMessageBoxFail, nullptr, nullptr, nullptr);
}

void RoleLayer::roleLayerMenu(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    switch (item->tag()) {
    case kBackTag: closeRole(); break;
    case kMessageTag:
        // The form opens for the player shown. Its depth of 5 puts it above the sheet node at
        // depth 1.
        if (stage::Layer* form = CreateLeaveMessageForm(otherUserID))
            addChild(form, kShopZ);
        else
            showComingSoon();
        break;
    case kArmoryTag:
        if (stage::Layer* armory = CreateOtherArmory(otherUserID))
            addChild(armory, kShopZ);
        else
            showComingSoon();
        break;
    case kShopTag: openPersonalShop(); break;
    default: break;
    }
}

void RoleLayer::openPersonalShop() {
    // Compares ids and not modes, since a sheet opened from a list may show the player himself. He
    // then gets his own shop and not a visit to it.
    if (otherUserID != UserInfo::qelId) {
        if (stage::Layer* shop = CreatePersonalShop(kVisitShopFunction, otherUserID))
            addChild(shop, kShopZ);
        else
            showComingSoon();
        return;
    }
    stage::Layer* shop = CreatePersonalShop(kOwnShopFunction, UserInfo::qelId);
    if (!shop) {
        showComingSoon();
        return;
    }
    // The own shop is pushed as a scene, so leaving it leads back to what was there before.
    Singleton<App>::getInstance()->push(shop);
    // A sheet that lay over another screen is taken away here, so the player returns to that
    // screen and not to the sheet.
    if (!showsOwnRole()) {
        m_closing = true;
        // The menu item whose handler is running belongs to this sheet. The extra reference keeps
        // both alive until the handler has returned.
        retain();
        autorelease();
        removeFromParent(true);
    }
}

// ---- Closing -----------------------------------------------------------------------------------

void RoleLayer::onBackKey() { closeRole(); }

void RoleLayer::closeRole() {
    // The button and the back key can both ask to close within one frame. The second request must
    // not replace the scene or remove the sheet again.
    if (m_closing) return;
    if (showsOwnRole()) {
        m_closing = true;
        Singleton<App>::getInstance()->replace(createHubScreen());
        return;
    }
    // The chat room is looked up through parent(), so this has to be done while the sheet is still
    // attached.
    m_closing = true;
    // Only a chat room gets its address and polling back; from any other parent nothing changes.
    if (m_mode == kChatRole) ReturnToChatRoom(parent());
    // The own sheet skips this, as the hub takes the place of the whole scene.
    gameData()->setWitchHelp(m_savedHelp);
    // Kept alive to the end of the frame: the button or key handler that closed it is still running.
    retain();
    autorelease();
    removeFromParent(true);
}
