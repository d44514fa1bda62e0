// The hill-king screen: building, the hills and records views, the confirmations and commands
// 600 .. 604 and 43.
#include "scenes/contests/TheKingLayer.h"

#include "data/GameData.h"
#include "data/UserInfo.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/RequestPackage.h"
#include "scenes/contests/ContestFight.h"
#include "scenes/entry/HubEntrance.h"
#include "scenes/help/ClassifyHelp.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/text/SafeFormat.h"
#include "shell/widgets/BackGroundLayer.h"
#include "shell/widgets/BroadcastMsg.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/GameStyle.h"
#include "shell/widgets/MyMenu.h"
#include "stage/node/Director.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"
#include "stage/ui/ScrollView.h"

namespace {

// The sum is an int, so it is cast back to short to compare with the package's command: 600 gives
// 1600.
constexpr short kAnswer(short command) { return static_cast<short>(command + kGameAnswerOffset); }

// Texts.
constexpr int kBusyText = 28;
constexpr int kNotAllowedText = 47;
constexpr int kTiredText = 161;
constexpr int kRecordTitleText = 195;
constexpr int kNoKingText = 415;
constexpr int kChallengeQuestionText = 425;
constexpr int kHeaderText = 426;
constexpr int kNothingYetText = 427;
constexpr int kNotKingText = 428;
constexpr int kOwnHillText = 429;
constexpr int kOtherHillText = 430;
constexpr int kClosedText = 431;
constexpr int kWonText = 432;
constexpr int kLostText = 433;
constexpr int kNoneLeftText = 434;
constexpr int kTriesLeftText = 435;
constexpr int kProtectedText = 436;
constexpr int kLeaveQuestionText = 437;
constexpr int kNoRecordsText = 438;

const char* const kFont = kGameFont;
constexpr stage::Color3B kHillNameColor{125, 27, 28};
constexpr stage::Color3B kOwnKingColor{255, 0, 0};
constexpr uint8_t kBackingOpacity = 180;

// The hills' content: two columns, a row 210 high.
constexpr float kContentWidth = 390;
// Two hills share a row of 210, so each adds 105 to the content's height: four hills make 420.
constexpr float kHillHeightShare = 105;
// Records are placed 115 apart but counted as 116 in the content's height. With three records the
// content is 348 high and the first one's top is at 342.
constexpr float kRecordWidth = 390, kRecordStep = 115, kRecordHeightShare = 116;


// The result may be null. addOnBacking accepts that, and the other callers test it themselves.
stage::Label* label(const std::string& text, float size, stage::Size box = {},
                    stage::TextHAlign align = stage::TextHAlign::Left) {
    return stage::Label::create(text, kFont, size, box, align, stage::TextVAlign::Center);
}

// A label on a half-transparent backing of its own size.
void addOnBacking(stage::Node* parent, stage::Label* text, stage::Vec2 at, stage::Vec2 anchor, stage::Color3B backing) {
    // Allows callers to pass the result of label() directly.
    if (!text) return;
    const stage::Size size = text->contentSize();
    stage::ColorLayer* back =
        stage::ColorLayer::create({backing.r, backing.g, backing.b, kBackingOpacity}, size.width, size.height);
    // The backing is placed by its lower left corner, the text by its anchor. For a text of 100 ×
    // 20 anchored at its middle on (200, 50), the backing starts at (150, 40) and covers it
    // exactly. It is added first so that the text is drawn over it.
    back->setPosition(at.x - anchor.x * size.width, at.y - anchor.y * size.height);
    parent->addChild(back);
    text->setAnchorPoint(anchor);
    text->setPosition(at);
    parent->addChild(text);
}

// The text with a line break after every character (a UTF-8 sequence stays whole).
std::string oneCharacterPerLine(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        // Bytes of the form 10xxxxxx continue a UTF-8 sequence and get no break before them. "AB"
        // becomes "A", a break, "B", while a three-byte character passes through unbroken. There
        // is no break before the first byte.
        if (i > 0 && (byte & 0xC0) != 0x80) out += '\n';
        out += text[i];
    }
    return out;
}

// The scroll view shows the top of content `height` high.
void scrollToTop(stage::ScrollView* view, float height) {
    view->setContainerSize({kContentWidth, height});
    // The lower edge moves so that the tops meet: a view 560 high with content of 840 gets −280.
    // Content of 210 gets +350, so a short list hangs from the top as well.
    view->setContentOffset({0, view->viewSize().height - height});
}

} // namespace

// ---- Creation ----------------------------------------------------------------------------------

TheKingLayer* TheKingLayer::create() { return stage::createObject<TheKingLayer>(); }

bool TheKingLayer::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("all init finish,start the king layer.");
    return true;
}

TheKingLayer::~TheKingLayer() { App::appLog("end the king layer"); }

// Builds the frame with an empty scroll view first; the hills are drawn when the answer to this
// request arrives. Later entries keep what is there.
void TheKingLayer::onEnter() {
    BaseLayer::onEnter();
    if (m_built) return;
    m_built = true;
    loadGameResource();
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendInHillReq();
}

// Needs 0 <= b < n. Even indexes go to the left column and odd ones to the right, and rows count
// up from the bottom, so the first hills get the highest row. With n = 4, hill 0 is at (20, 250),
// hill 1 at (210, 250), hill 2 at (20, 40) and hill 3 at (210, 40).
stage::Vec2 TheKingLayer::hillPosition(int b, int n) {
    return {static_cast<float>((b % 2) * 190 + 20), static_cast<float>(((n - b - 1) / 2) * 210 + 40)};
}

// ---- Building ----------------------------------------------------------------------------------

void TheKingLayer::loadGameResource() {
    const stage::Size win = winSize();
    // Forgets the button pressed last, so that MessageOKMenu has nothing to act on until another
    // one is pressed.
    m_pendingTag = -1;
    // The title picture goes to BackGroundLayer through a static member, so it must be set before
    // each create().
    BackGroundLayer::biaotiname = "title_zhanshan.png";
    addChild(BackGroundLayer::create());
    // One handler serves these buttons and the hill pictures as well; it tells them apart by tag.
    const stage::MenuHandler handler = stage::menuHandler(&TheKingLayer::TheKingLayerMenu);
    addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "fanhui.png", {0.8f * win.width, 36}, this, handler, kBackTag,
                                        true, 1, 1));
    addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "wulinluxiang.png", {0.2f * win.width, 36}, this, handler,
                                        kRecordsTag, true, 1, 1));
    addChild(BackGroundLayer::m_addmenu("chat_anniu02.png", "zslingjiang.png",
                                        {0.6f * win.width, 0.85f * win.height + 28}, this, handler, kCollectTag, false,
                                        1, 1));
    addChild(BackGroundLayer::m_addmenu("chat_anniu02.png", "zsyintui.png",
                                        {0.8f * win.width + 10, 0.85f * win.height + 28}, this, handler, kLeaveTag,
                                        false, 1, 1));
    addChild(BackGroundLayer::m_addlayer(
        stage::Rect(0.1f * win.width, 0.1f * win.height, 0.75f * win.width, 0.7f * win.height)));
    // Kept in a member because printfHillKingInf rewrites the text when the own hill is known.
    m_header = label(LoadText(kHeaderText), 24);
    if (m_header) {
        m_header->setAnchorPoint({0, 0.5f});
        m_header->setPosition(0.1f * win.width, 0.85f * win.height + 20);
        addChild(m_header);
    }
    // Stays empty here. printfHillKingInf supplies the container, and calls scrollToTop each time
    // it does.
    m_scroll = stage::ScrollView::create(stage::Size(0.8f * win.width, 0.7f * win.height));
    m_scroll->setDirection(stage::ScrollDirection::Vertical);
    m_scroll->setPosition(0.1f * win.width, 0.1f * win.height + 20);
    addChild(m_scroll);

    // The help topic is passed through GameData, so it is set before the help is created.
    Singleton<GameData>::getInstance()->setWitchHelp(kHelpHillKing);
    if (ClassifyHelp* help = ClassifyHelp::create()) addChild(help);
}

// Draws the whole list anew from m_hills. While the records view is up m_scroll is null and
// nothing is drawn; the list is still held and appears on the way back.
void TheKingLayer::printfHillKingInf() {
    if (!m_scroll) return;
    const int own = ownHillId();
    if (m_header) {
        std::string text = LoadText(kHeaderText);
        // The own hill's name arrives only in the last entry, so it is read from back().
        if (own != -1) text += m_hills.back().ownHillName;
        m_header->setString(text);
    }
    const int n = static_cast<int>(m_hills.size());
    stage::Node* content = stage::Node::create();
    content->setContentSize({kContentWidth, n * kHillHeightShare});
    MyMenu* menu = MyMenu::create();
    menu->setPosition(0, 0);
    const stage::Vec2 origin = m_scroll->position();
    // The items move with the content and can lie outside the scroll view, so the menu is told
    // which rectangle is in sight.
    menu->setVisibleRect(origin, m_scroll->viewSize());
    content->addChild(menu);

    for (int b = 0; b < n; ++b) {
        const TheKingInf& hill = m_hills[static_cast<size_t>(b)];
        const stage::Vec2 at = hillPosition(b, n);
        // Any kind other than 1 and 2 counts as experience. The number put into the name is b % 2,
        // so the left and right columns use different pictures.
        const char* picture = hill.hillKind == 1   ? "shan_jinbi0%d.png"
                              : hill.hillKind == 2 ? "shan_rongyu0%d.png"
                                                   : "shan_jingyan0%d.png";
        // Stands in for the width when there is no sprite to measure, so that the icon below still
        // gets a place.
        float pictureWidth = 170;
        if (stage::Sprite* normal = frameSpriteOrPlaceholder(frameNameWithNumber(picture, b % 2))) {
            pictureWidth = normal->contentSize().width;
            stage::MenuItemSprite* item = stage::MenuItemSprite::create(
                normal, nullptr, this, stage::menuHandler(&TheKingLayer::TheKingLayerMenu));
            // The tag is the index into m_hills, not the hill's id; TheKingLayerMenu and
            // MessageOKMenu rely on that.
            item->setTag(b);
            item->setAnchorPoint({0, 0});
            item->setPosition(at);
            menu->addItem(item);
        }
        if (stage::Label* name = label(oneCharacterPerLine(hill.hillName), 28, stage::Size(32, 0))) {
            name->setColor(kHillNameColor);
            // Anchored at its top left corner, so a longer name grows downwards from the same
            // height.
            addOnBacking(content, name, {at.x, at.y + 130}, {0, 1}, stage::colors::white);
        }
        const char* icon = hill.hillKind == 1   ? "pro_jinbi.png"
                           : hill.hillKind == 2 ? "pro_rongyu.png"
                                                : "pro_jingyan.png";
        // The icon follows the picture's width: at 170 it sits 119 to the right of the hill's
        // corner, with the reward centred 28 below it.
        const stage::Vec2 iconAt{at.x + 0.7f * pictureWidth, at.y + 120};
        addFrameSprite(content, icon, iconAt);
        addOnBacking(content, label(std::to_string(hill.reward), 24), {iconAt.x, iconAt.y - 28}, {0.5f, 0.5f},
                     {63, 75, 76});
        // No tries left has a text of its own; otherwise the number is put into the pattern of
        // text 435.
        const std::string tries =
            hill.remaining == 0 ? LoadText(kNoneLeftText) : SafeFormat(LoadString(kTriesLeftText), {hill.remaining});
        addOnBacking(content, label(tries, 20, stage::Size(160, 32), stage::TextHAlign::Right), {at.x, at.y + 36},
                     {0, 0.5f}, {63, 75, 76});
        addKingPlate(content, hill, at);
    }
    // Done last, when the content is complete. It takes the place of the former container, so a
    // refresh does not pile up hills.
    m_scroll->setContainer(content);
    scrollToTop(m_scroll, n * kHillHeightShare);
}

// Adds the plate at the hill's foot with the king's name and note. Without the plate's picture
// there is no name either, since its size sets the label's box.
void TheKingLayer::addKingPlate(stage::Node* content, const TheKingInf& hill, stage::Vec2 at) {
    stage::Sprite* plate = frameSpriteOrNull("gonggaobg.png");
    if (!plate) return;
    plate->setAnchorPoint({0, 0.5f});
    plate->setScaleX(0.6f);
    plate->setScaleY(1.2f);
    const stage::Vec2 plateAt{at.x - 5, at.y + 5};
    plate->setPosition(plateAt);
    content->addChild(plate);
    // contentSize leaves out the scale, so the same factors are applied here. A picture of 250 ×
    // 30 would give 150 × 36. They must be changed together with the setScale calls above.
    const stage::Size size{plate->contentSize().width * 0.6f, plate->contentSize().height * 1.2f};
    // The id is a string, and "-1" in it means no king. The own-king test depends on this one, so
    // a hill without a king never gets the own colour.
    const bool hasKing = hill.kingId != "-1";
    const bool ownKing = hasKing && hill.kingId == UserInfo::qelId;
    const stage::Color3B colour = ownKing ? kOwnKingColor : stage::colors::white;
    stage::Label* name = label(hasKing ? hill.kingName : LoadText(kNoKingText), 24, size, stage::TextHAlign::Center);
    if (!name) return;
    name->setAnchorPoint({0, 0.5f});
    name->setPosition(plateAt.x, plateAt.y + 2);
    name->setColor(colour);
    content->addChild(name);
    if (hasKing) {
        // A name wider than the plate runs through it instead.
        stage::Label* measure = label(hill.kingName, 24);
        // `name` was made with a fixed box, so its own size says nothing about the text's length.
        // `measure` has no box and gives the natural width; it is used for measuring only and
        // never added to the content.
        if (measure && measure->contentSize().width > size.width) {
            name->setVisible(false);
            BroadcastMsg* strip = BroadcastMsg::create();
            // The strip leaves 4 free on each side, hence 8 less width. Its y is half a plate
            // lower than the label's, because the label is placed by its middle and the strip by
            // its lower edge.
            strip->setdatas(hill.kingName, 0.01f, {size.width - 8, size.height},
                            {plateAt.x + 4, plateAt.y + 2 - size.height / 2}, colour);
            content->addChild(strip);
        }
        if (stage::Label* note = label(hill.kingNote, 24, size, stage::TextHAlign::Center)) {
            note->setAnchorPoint({0, 0.5f});
            note->setPosition(plateAt.x, plateAt.y - 28);
            content->addChild(note);
        }
    }
}

void TheKingLayer::printfRecordInf() {
    // An empty list only shows a message; the hills view stays, since nothing has been removed
    // yet.
    if (m_records.empty()) {
        showText(kNoRecordsText, kMessageBoxSuccess);
        return;
    }
    removeAllChildren(true);
    // removeAllChildren has just taken both nodes away. Cleared pointers make a hill list that
    // arrives now skip the drawing instead of using them.
    m_header = nullptr;
    m_scroll = nullptr;
    const stage::Size win = winSize();
    BackGroundLayer::biaotiname = "title_zhanshan.png";
    addChild(BackGroundLayer::create());
    // A tag of its own makes this button lead back to the hills view and not to the hub.
    addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "fanhui.png", {0.8f * win.width, 36}, this,
                                        stage::menuHandler(&TheKingLayer::TheKingLayerMenu), kRecordsBackTag, true, 1,
                                        1));
    addChild(BackGroundLayer::m_addlayer(
        stage::Rect(0.1f * win.width, 0.1f * win.height, 0.75f * win.width, 0.75f * win.height)));
    stage::ScrollView* view = stage::ScrollView::create(stage::Size(0.8f * win.width, 0.75f * win.height));
    view->setDirection(stage::ScrollDirection::Vertical);
    view->setPosition(0.1f * win.width, 0.1f * win.height + 20);
    addChild(view);

    const int n = static_cast<int>(m_records.size());
    stage::Node* content = stage::Node::create();
    MyMenu* menu = MyMenu::create();
    menu->setPosition(0, 0);
    menu->setVisibleRect(view->position(), view->viewSize());
    for (int i = 0; i < n; ++i) {
        stage::Node* row = stage::Node::create();
        // A plain node has no size of its own, and the row serves as the menu item's picture, so
        // the size is set by hand.
        row->setContentSize({380, 104});
        if (stage::Node* frame = BackGroundLayer::tankuangBG({22, 96}, stage::Size(340, 92))) row->addChild(frame);
        if (stage::Label* title = label(LoadText(kRecordTitleText), 24, stage::Size(350, 28))) {
            title->setAnchorPoint({0, 0.5f});
            title->setPosition(20, 84);
            row->addChild(title);
        }
        if (stage::Label* text = label(m_records[static_cast<size_t>(i)].description, 24, stage::Size(350, 0))) {
            text->setAnchorPoint({0, 0.5f});
            text->setPosition(20, 36);
            row->addChild(text);
        }
        stage::MenuItemSprite* item =
            stage::MenuItemSprite::create(row, nullptr, this, stage::menuHandler(&TheKingLayer::RecordInfMenu));
        // The index into m_records, which RecordInfMenu turns into the record's id.
        item->setTag(i);
        item->setAnchorPoint({0, 1});
        // Anchored at the top left, with the first record highest: of three, record 0 has its top
        // at 342 and record 2 at 112. A row is 104 high in a step of 115, which leaves a gap of
        // 11.
        item->setPosition(0, (n - i) * kRecordStep - 3);
        menu->addItem(item);
    }
    content->addChild(menu);
    view->setContainer(content);
    view->setContainerSize({kRecordWidth, n * kRecordHeightShare});
    // Starts at the first record, by the same rule as scrollToTop: ten records are 1160 high, so a
    // view of 600 gets −560.
    view->setContentOffset({0, view->viewSize().height - n * kRecordHeightShare});
}

// ---- Buttons -----------------------------------------------------------------------------------

void TheKingLayer::TheKingLayerMenu(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    const int tag = item->tag();
    // Remembered before a confirmation opens, because MessageOKMenu gets the box's sender and
    // could not tell otherwise which button was meant.
    m_pendingTag = tag;
    // Handled before the test for an empty list, so the screen can be left even when no hills
    // arrived.
    if (tag == kBackTag) {
        Singleton<App>::getInstance()->replace(createHubScreen());
        return;
    }
    // The rest works on the hill list or needs the own hill from it, so nothing happens until a
    // list is held.
    if (m_hills.empty()) return;
    switch (tag) {
    case kRecordsTag:
        showWaiting(kRequestTimeout, nullptr, nullptr);
        sendRecordReq();
        break;
    case kCollectTag:
        showWaiting(kRequestTimeout, nullptr, nullptr);
        // The own hill's id is sent as one char. -1, for no own hill, goes out like any other
        // value and the server's status decides what is shown.
        sendKingAwardReq(static_cast<char>(ownHillId()));
        break;
    case kLeaveTag:
        showMessage(LoadText(kLeaveQuestionText).c_str(), kMessageBoxChoice, this,
                    stage::menuHandler(&TheKingLayer::MessageOKMenu), nullptr);
        break;
    case kRecordsBackTag:
        // The order matters: loadGameResource creates the scroll view that printfHillKingInf
        // fills. The hills come from the list already held, without a new request.
        removeAllChildren(true);
        loadGameResource();
        printfHillKingInf();
        break;
    default:
        // What is left are the hill pictures, whose tags are indexes. Any other tag asks nothing.
        if (tag >= 0 && tag < static_cast<int>(m_hills.size()))
            showMessage(LoadText(kChallengeQuestionText).c_str(), kMessageBoxChoice, this,
                        stage::menuHandler(&TheKingLayer::MessageOKMenu), nullptr);
        break;
    }
}

void TheKingLayer::MessageOKMenu(stage::Ref*) {
    // Both confirmations end here, and the remembered tag tells leaving a hill from challenging
    // one.
    if (m_pendingTag == kLeaveTag) {
        showWaiting(kRequestTimeout, nullptr, nullptr);
        sendKingOutReq(static_cast<char>(ownHillId()));
        return;
    }
    // Only a tag that names a hill of the list challenges anyone.
    if (m_pendingTag < 0 || m_pendingTag >= static_cast<int>(m_hills.size())) return;
    showWaiting(kRequestTimeout, nullptr, nullptr);
    // The tag is a position in the list, so it is translated into the id the server knows.
    sendToRobReq(static_cast<char>(m_hills[static_cast<size_t>(m_pendingTag)].hillId));
}

void TheKingLayer::RecordInfMenu(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    // A sender that is no node, or a tag outside the records held, asks for nothing.
    if (!item || item->tag() < 0 || item->tag() >= static_cast<int>(m_records.size())) return;
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendRecordDetailReq(m_records[static_cast<size_t>(item->tag())].recordId);
}

// ---- Commands ----------------------------------------------------------------------------------

namespace {

// A request that begins with the session fields, with room for `bodyBytes` more.
SendPackage* newRequest(short command, size_t bodyBytes = 0) {
    // The size is fixed here, so `bodyBytes` must cover everything the caller writes afterwards.
    // The session fields always come first.
    auto* package = NewRequest(command, SessionFieldsBytes() + bodyBytes);
    WriteSessionFields(package->GetBuffer());
    return package;
}

} // namespace

// Like the other send methods it does not show the waiting overlay; the callers do that before
// calling.
void TheKingLayer::sendInHillReq() {
    Singleton<HttpConnect>::getInstance()->send(newRequest(kHillsCommand), this,
                                                httpResponseHandler(&TheKingLayer::httpResponseCallback));
}

void TheKingLayer::sendKingAwardReq(char ownHill) {
    SendPackage* package = newRequest(kCollectCommand, sizeof ownHill);
    package->GetBuffer()->Write(ownHill);
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&TheKingLayer::httpResponseCallback));
}

void TheKingLayer::sendToRobReq(char hillId) {
    // One challenge at a time.
    if (m_fightPending) return;
    // Cleared by httpResponseCallback for any answer.
    m_fightPending = true;
    SendPackage* package = newRequest(kChallengeCommand, sizeof hillId);
    package->GetBuffer()->Write(hillId);
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&TheKingLayer::httpResponseCallback));
}

void TheKingLayer::sendKingOutReq(char ownHill) {
    SendPackage* package = newRequest(kLeaveCommand, sizeof ownHill);
    package->GetBuffer()->Write(ownHill);
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&TheKingLayer::httpResponseCallback));
}

void TheKingLayer::sendRecordReq() {
    Singleton<HttpConnect>::getInstance()->send(newRequest(kRecordsCommand), this,
                                                httpResponseHandler(&TheKingLayer::httpResponseCallback));
}

void TheKingLayer::sendRecordDetailReq(const std::string& recordId) {
    // A string field takes more than a fixed size, so StringFieldBytes works out the room for this
    // id.
    SendPackage* package = newRequest(kReplayCommand, StringFieldBytes(recordId));
    package->GetBuffer()->Write(recordId.c_str());
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&TheKingLayer::httpResponseCallback));
}

// For messages that lead nowhere: no handler is passed for either button.
void TheKingLayer::showText(int text, MessageBoxType type) {
    showMessage(LoadText(text).c_str(), type, nullptr, nullptr, nullptr);
}

// Used after an action that may have changed the hills. The new state is taken from the server and
// not worked out here.
void TheKingLayer::refresh() {
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendInHillReq();
}

void TheKingLayer::httpResponseCallback(int code, RecvPackage* package) {
    hideWaiting();
    // Cleared before the error test returns; otherwise a failed challenge would block every later
    // one.
    m_fightPending = false;
    // True means the failure has been handled, so the package is used only after this line.
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    const short command = package->GetCommand();
    const short status = package->GetStatus();
    ReadBuffer* in = package->GetBuffer();
    if (command == kAnswer(kHillsCommand)) {
        if (status == 0) {
            // Filled and checked before it replaces m_hills, so a truncated answer leaves the
            // former hills on the screen.
            std::vector<TheKingInf> read;
            ReadHillList(*in, read);
            if (AnswerCutShort(package, this)) return;
            if (read.size() > static_cast<size_t>(kMaxHills)) read.resize(kMaxHills);
            m_hills = std::move(read);
            printfHillKingInf();
        } else if (status == 1) {
            showText(kBusyText, kMessageBoxFail);
        }
    } else if (command == kAnswer(kCollectCommand)) {
        switch (status) {
        case 0: {
            const std::string text = in->GetString();
            if (AnswerCutShort(package, this)) return;
            showMessage(text.c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
            refresh();
            break;
        }
        case 1: showText(kBusyText, kMessageBoxFail); break;
        case 2: showText(kNothingYetText, kMessageBoxFail); break;
        case 3: showText(kNotKingText, kMessageBoxFail); break;
        case 4: showText(kClosedText, kMessageBoxFail); break;
        default: break;
        }
    } else if (command == kAnswer(kChallengeCommand)) {
        switch (status) {
        case 0: {
            // This char comes before the fight's data. 0 means that no fight follows, so the hills
            // are only asked for again; anything else leaves the reader at the start of the fight.
            const int fought = in->GetChar();
            if (AnswerCutShort(package, this)) return;
            if (fought == 0) {
                refresh();
                break;
            }
            // A fight that could not start shows no result and causes no refresh.
            if (!StartAnswerFight(this, in, kFightSourceKing)) break;
            GameData* data = Singleton<GameData>::getInstance();
            // Comes before the result, so after an upgrade its text is shown in place of the won
            // or lost message.
            if (data->getUpgrade()) {
                const std::string text = data->getUpgradeinfo();
                showMessage(text.c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
                refresh();
            } else if (data->getFightingInfo().isLost == 0) {
                showText(kWonText, kMessageBoxSuccess);
                refresh();
            } else {
                // A lost fight does not ask for the hills again.
                showText(kLostText, kMessageBoxFail);
            }
            break;
        }
        case 1: showText(kBusyText, kMessageBoxFail); break;
        case 2: showText(kOwnHillText, kMessageBoxFail); break;
        case 3: showText(kOtherHillText, kMessageBoxFail); break;
        // The same text as after a lost fight, but no fight data is read for this status.
        case 4: showText(kLostText, kMessageBoxFail); break;
        case 5: showText(kClosedText, kMessageBoxFail); break;
        case 6: showText(kTiredText, kMessageBoxFail); break;
        case 7: showText(kProtectedText, kMessageBoxFail); break;
        default: break;
        }
    } else if (command == kAnswer(kLeaveCommand)) {
        switch (status) {
        case 0: refresh(); break;
        case 1: showText(kBusyText, kMessageBoxFail); break;
        case 2: showText(kNotAllowedText, kMessageBoxFail); break;
        // Statuses 3 and 4 have no case for this command and show nothing.
        case 5: showText(kClosedText, kMessageBoxFail); break;
        default: break;
        }
    } else if (command == kAnswer(kRecordsCommand)) {
        if (status == 0) {
            std::vector<KingRecordInf> read;
            ReadKingRecords(*in, read);
            if (AnswerCutShort(package, this)) return;
            // The records are replaced only by a complete list. printfRecordInf then swaps the
            // view, or shows a message if the list is empty.
            m_records = std::move(read);
            printfRecordInf();
        } else if (status == 1) {
            showText(kBusyText, kMessageBoxFail);
        }
    } else if (command == kAnswer(kReplayCommand) && status == 0) {
        // A replay has no result to report and changes no hill, so neither a message nor a refresh
        // follows. A status other than 0 shows nothing.
        StartAnswerFight(this, in, kFightSourceReplay);
    }
    App::appLog("Response: kResponseCodeOk");
}
