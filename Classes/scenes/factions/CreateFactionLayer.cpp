// The faction form: its three layouts, the checks before sending, and commands 21, 25 and 180.
#include "scenes/factions/CreateFactionLayer.h"

#include <climits>

#include "data/GameData.h"
#include "data/UserInfo.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/RequestPackage.h"
#include "scenes/factions/FactionFrame.h"
#include "scenes/factions/FactionLoginLayer.h"
#include "scenes/factions/FactionMessageLayer.h"
#include "scenes/help/ClassifyHelp.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/text/LanguageResource.h"
#include "shell/text/SafeFormat.h"
#include "shell/widgets/ComClass.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/Ink.h"
#include "stage/node/Director.h"

namespace {

// Builds a form with one text box from a table row chosen by the mode, and turns what was typed
// into a request. The mode has to be set before the layer enters the stage, because onEnter builds
// the form once and the button's handler is picked then. The button handlers take their text
// through typedOrHint, which stops empty or untouched input, and the request goes out through
// send. Answers return to httpResponseCallback, which tells them apart by command and status; a
// successful search opens the faction whose number was kept in m_searched.
constexpr short kFoundAnswer = CreateFactionLayer::kFoundCommand + kGameAnswerOffset;
constexpr short kSearchAnswer = CreateFactionLayer::kSearchCommand + kGameAnswerOffset;
constexpr short kNoticeAnswer = CreateFactionLayer::kNoticeCommand + kGameAnswerOffset;

constexpr int kBusyText = 28;
// Added to the statuses 2 to 6 of a founding answer: status 2 shows text 340, status 6 shows text
// 344.
constexpr int kStatusTextBase = 338;
constexpr int kFoundedText = 345;
constexpr int kLimitText = 347;
constexpr int kNotFoundText = 366;
constexpr int kNoticeSavedText = 46;
constexpr int kNotLeaderText = 371;
constexpr int kWordsNotAllowedText = 372;

// The caption and hint are text numbers for LoadText, while title and button are picture names.
// The hint is also what untouched input is recognised by.
struct FormLayout {
    const char* title;
    int caption;
    int hint;
    int maxLength;
    stage::EditBoxInputMode input;
    const char* button;
    float fontSize;
};

const FormLayout& layoutOf(CreateORShoushuo mode) {
    // The rows stand in the order of the enum's values, since the mode is used as the index;
    // reordering one without the other gives a mode the wrong form.
    static const FormLayout kLayouts[] = {
        {"title_createbang.png", 346, 348, 6, stage::EditBoxInputMode::Any, "createbang.png", 30},
        {"title_bang.png", 353, 354, 6, stage::EditBoxInputMode::Numeric, "menushoushuo.png", 30},
        {"title_bang.png", 369, 370, 50, stage::EditBoxInputMode::Any, "xiugai.png", 20},
    };
    // A mode outside 0 to 2 falls back to the founding row, so the index stays inside the table.
    const int i = mode >= kCreateFaction && mode <= kEditNotice ? mode : kCreateFaction;
    return kLayouts[i];
}

} // namespace

CreateFactionLayer* CreateFactionLayer::create() { return stage::createObject<CreateFactionLayer>(); }

bool CreateFactionLayer::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("all init finish, start faction form");
    return true;
}

CreateFactionLayer::~CreateFactionLayer() { App::appLog("end faction form"); }

void CreateFactionLayer::onEnter() {
    BaseLayer::onEnter();
    // Entering the stage again must not build the form again, or a second box and button would lie
    // over the first.
    if (m_built) return;
    m_built = true;
    loadGameResource();
}

void CreateFactionLayer::loadGameResource() {
    const FormLayout& form = layoutOf(m_mode);
    addChild(ComClass::getBgSprite(2, true, form.title));
    factionframe::addText(this, LoadText(form.caption), 30, {0, 0.5f}, {62, 620});
    addFrameSprite(this, "createbangkuang.png", {240, 565});

    m_box = stage::EditBox::create(stage::Size(330, 44), nullptr);
    m_box->setPosition(226, 565);
    m_box->setFontSize(form.fontSize);
    m_box->setFontColor(kParchmentInk);
    m_box->setMaxLength(form.maxLength);
    m_box->setInputMode(form.input);
    m_box->setReturnType(stage::EditBoxReturnType::Done);
    // The hint is put in as ordinary text, so the box is not empty at the start. That is why
    // editingDidBegin and typedOrHint compare the content with the hint.
    m_box->setText(LoadText(form.hint));
    m_box->setDelegate(this);
    addChild(m_box, 1, kBoxTag);

    // The number shown is the same maxLength the box enforces: 6 for founding and searching, 50
    // for the notice.
    if (stage::Label* limit =
            factionframe::addText(this, SafeFormat(LoadString(kLimitText), {form.maxLength}), 20, {0, 0.5f}, {62, 510}))
        limit->setColor({255, 0, 0});

    // Founding is the default here as in layoutOf, so an unknown mode gets a layout and a handler
    // that match.
    stage::MenuHandler action = stage::menuHandler(&CreateFactionLayer::menuCallback);
    if (m_mode == kSearchFaction) action = stage::menuHandler(&CreateFactionLayer::menuShoushuoCallback);
    if (m_mode == kEditNotice) action = stage::menuHandler(&CreateFactionLayer::menuGongGaoCallback);
    factionframe::addButton(this, form.button, {100, 36}, this, action);
    factionframe::addBackButton(this, this, stage::menuHandler(&CreateFactionLayer::menubreakCallback));
    Singleton<GameData>::getInstance()->setWitchHelp(kHelpFaction);
    if (ClassifyHelp* help = ClassifyHelp::create()) addChild(help);
}

void CreateFactionLayer::editingDidBegin(stage::EditBox* box) {
    if (!box) return;
    const std::string& text = box->text();
    // These are the hint numbers of the three layout rows and must change with them. The text is
    // compared with all three, whatever the mode; anything else the player typed is kept.
    for (int hint : {348, 354, 370})
        if (text == LoadText(hint)) {
            box->setText("");
            return;
        }
}

std::string CreateFactionLayer::typedOrHint(int hintText) {
    const std::string text = m_box ? m_box->text() : std::string();
    const std::string hint = LoadText(hintText);
    // Typing the hint word for word counts as typing nothing. The hint then serves as the message
    // too, and the empty string returned tells the caller to send nothing.
    if (text.empty() || text == hint) {
        if (m_box) m_box->setText("");
        showMessage(hint.c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        return {};
    }
    return text;
}

// Stops at the first character that is not a digit: "12a3" gives 12, and "abc" or "-5" gives 0.
int CreateFactionLayer::searchNumber(const std::string& text) {
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        // Checking after each digit keeps value at or below INT_MAX before the next
        // multiplication, so the long long cannot overflow. "99999999999" returns INT_MAX.
        if (value > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(value);
}

void CreateFactionLayer::menuCallback(stage::Ref*) {
    // Used only as a check here; sendCreateFactionReq reads the name from the box again.
    if (typedOrHint(layoutOf(kCreateFaction).hint).empty()) return;
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendCreateFactionReq();
}

void CreateFactionLayer::menuShoushuoCallback(stage::Ref*) {
    const std::string text = typedOrHint(layoutOf(kSearchFaction).hint);
    if (text.empty()) return;
    // Kept in a member because the answer arrives later, and the faction's screen is then opened
    // with this number.
    m_searched = searchNumber(text);
    send(kSearchCommand, nullptr, &m_searched);
}

void CreateFactionLayer::menuGongGaoCallback(stage::Ref*) {
    const std::string text = typedOrHint(layoutOf(kEditNotice).hint);
    if (text.empty()) return;
    send(kNoticeCommand, &text, nullptr);
}

void CreateFactionLayer::menubreakCallback(stage::Ref*) {
    Singleton<App>::getInstance()->replace(FactionLoginLayer::create());
}

void CreateFactionLayer::sendCreateFactionReq() {
    const std::string name = m_box ? m_box->text() : std::string();
    send(kFoundCommand, &name, nullptr);
}

// Null for text or number leaves that field out. Both pointers are read before the function
// returns, so callers may pass the address of a local.
void CreateFactionLayer::send(short command, const std::string* text, const int* number) {
    // The size asked for has to cover exactly what is written below: session fields, then the
    // text, then the number. A new field needs a change in both places.
    auto* package = NewRequest(
        command, SessionFieldsBytes() + (text ? StringFieldBytes(*text) : 0) + (number ? sizeof *number : 0));
    WriteSessionFields(package->GetBuffer());
    if (text) package->GetBuffer()->Write(text->c_str());
    if (number) package->GetBuffer()->Write(*number);
    Singleton<HttpConnect>::getInstance()->send(package, this,
                                                httpResponseHandler(&CreateFactionLayer::httpResponseCallback));
}

void CreateFactionLayer::httpResponseCallback(int code, RecvPackage* package) {
    hideWaiting();
    // The package is read only after errorHandler has returned false; otherwise the answer is
    // already dealt with.
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    const short command = package->GetCommand();
    const short status = package->GetStatus();
    // The layer is passed as the target only when there is a handler for OK; without one both are
    // null and the box merely closes over the form.
    auto say = [this](int text, MessageBoxType type, stage::MenuHandler ok = nullptr) {
        showMessage(LoadText(text).c_str(), type, ok ? this : nullptr, ok, nullptr);
    };
    if (command == kFoundAnswer) {
        // Only success gets an OK handler, which leads back to the faction entry. After the other
        // statuses the form stays, so the player can change the name and try again.
        if (status == 0)
            say(kFoundedText, kMessageBoxSuccess, stage::menuHandler(&CreateFactionLayer::menubreakCallback));
        else if (status == 1)
            say(kBusyText, kMessageBoxSuccess);
        else if (status >= 2 && status <= 6)
            say(kStatusTextBase + status, kMessageBoxSuccess);
    } else if (command == kSearchAnswer) {
        if (status == 0) {
            FactionMessageLayer* hall = FactionMessageLayer::create();
            if (!hall) return;
            // The number must be set before the screen is replaced, so that the hall knows its
            // faction when it enters the stage. A search opens it in the visitor role.
            hall->setFactionID(m_searched, kFactionVisitor);
            Singleton<App>::getInstance()->replace(hall);
        } else if (status == 1) {
            say(kBusyText, kMessageBoxFail);
        } else if (status == 3) {
            say(kNotFoundText, kMessageBoxSuccess);
        }
    } else if (command == kNoticeAnswer) {
        if (status == 0)
            say(kNoticeSavedText, kMessageBoxSuccess);
        else if (status == 1)
            say(kBusyText, kMessageBoxFail);
        else if (status == 3)
            say(kNotLeaderText, kMessageBoxSuccess);
        else if (status == 6)
            say(kWordsNotAllowedText, kMessageBoxSuccess);
    }
}
