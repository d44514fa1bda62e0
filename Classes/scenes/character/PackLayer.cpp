// The pack screen: building, the grid and its selection, and commands 15 and 41.
#include "scenes/character/PackLayer.h"

#include "hexrig/protocol/RequestPackage.h"
#include "shell/widgets/GameStyle.h"

#include <algorithm>

#include "data/packConfiguration.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "scenes/entry/HubEntrance.h"
#include "shell/App.h"
#include "shell/Singleton.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/BackGroundLayer.h"
#include "shell/widgets/ComClass.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/Ink.h"
#include "stage/node/Director.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItemImage.h"
#include "stage/ui/ScrollView.h"

namespace {

// The pack is held in m_list and m_count and changes in two ways: a list answer replaces it, and a
// successful use takes one piece off locally without a new request. Both end in DataReset, which
// fills the grid view that loadGameResource made, so that method has to run first. Taps set
// m_selected, and the use question, the request and the handling of its answer all go by it. Once
// m_used is set, redrawing keeps the selection instead of choosing item 0.
constexpr short kPackAnswer = PackLayer::kPackCommand + kGameAnswerOffset;
constexpr short kUseAnswer = PackLayer::kUseCommand + kGameAnswerOffset;

// Texts.
constexpr int kUseQuestionStartText = 150;
constexpr int kUseQuestionEndText = 151;
constexpr int kUsedText = 152;
constexpr float kDescriptionWidth = 280;

const char* const kFont = kGameFont;

const PackRecord* itemRecord(int id) { return Singleton<packConfiguration>::getInstance()->getSysConf(id); }

// What a refusal of command 41 says, or 0 for nothing (statuses 1, 3 and any other).
int useRefusalText(int status) {
    // Texts do not follow the order of the statuses: 4 takes 155 and 5 takes 154.
    switch (status) {
    case 2: return 153;
    case 4: return 155;
    case 5: return 154;
    default: return 0;
    }
}

} // namespace

// ---- Creation ----------------------------------------------------------------------------------

PackLayer* PackLayer::create() { return stage::createObject<PackLayer>(); }

bool PackLayer::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("all init finish, start pack");
    return true;
}

PackLayer::~PackLayer() { App::appLog("end pack"); }

void PackLayer::onEnter() {
    BaseLayer::onEnter();
    // A later return to the stage keeps the pack and selection already held.
    if (m_built) return;
    m_built = true;
    loadGameResource();
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendBagReq();
}

// ---- Building ----------------------------------------------------------------------------------

void PackLayer::loadGameResource() {
    // This removes the old view and labels, so m_view and both label pointers must be set again
    // below before DataReset uses them.
    removeAllChildren(true);
    const float w = stage::Director::instance().winSize().width;

    addChild(ComClass::getBgSprite(2, true, "title_10.png"));
    addFrameSprite(this, "Bg_weapon.png", {0.5f * w, 380});
    m_nameLabel = stage::Label::create("", kFont, w / 20);
    m_nameLabel->setAnchorPoint({0, 0.5f});
    m_nameLabel->setPosition(100, 310);
    m_nameLabel->setColor(kParchmentInk);
    addChild(m_nameLabel, 1);
    m_descriptionLabel = stage::Label::create("", kFont, w / 25, stage::Size(kDescriptionWidth, 0));
    m_descriptionLabel->setAnchorPoint({0, 0.5f});
    m_descriptionLabel->setPosition(100, 270);
    m_descriptionLabel->setColor(kParchmentInk);
    addChild(m_descriptionLabel, 1);

    // The view stays empty until an answer arrives; m_places is still 0 on the first entry, and
    // DataReset puts in the places.
    m_view = ItemGrid::createView(kGridContainerTag);
    addChild(m_view, 1, kGridViewTag);

    stage::Menu* buttons = stage::Menu::create();
    buttons->setPosition(0, 0);
    if (stage::MenuItemImage* use = stage::MenuItemImage::createWithFrameNames(
            "use.png", "use.png", "", this, stage::menuHandler(&PackLayer::msgUseGoodsCallback))) {
        use->setTag(kUseButtonTag);
        use->setPosition(100, 36);
        buttons->addItem(use);
    }
    addChild(buttons, 1);
    addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "fanhui.png", {w - 100, 36}, this,
                                        stage::menuHandler(&PackLayer::menubreakCallback), kBackButtonTag, true, 1, 1));
}

// Accepts -1 and indices past the end and answers false for them. Where it holds, callers use the
// item's record without a null check of their own.
bool PackLayer::isItem(int index) const {
    return index >= 0 && index < m_count && itemRecord(m_list[static_cast<size_t>(index)].itemId) != nullptr;
}

void PackLayer::clearLabels() {
    if (m_nameLabel) m_nameLabel->setString("");
    if (m_descriptionLabel) m_descriptionLabel->setString("");
}

// Call it just for an index that isItem accepts; the record is used unchecked.
void PackLayer::showItem(int index) {
    const PackRecord* record = itemRecord(m_list[static_cast<size_t>(index)].itemId);
    if (m_nameLabel) m_nameLabel->setString(record->name);
    if (m_descriptionLabel) m_descriptionLabel->setString(record->description);
}

void PackLayer::DataReset() {
    m_places = ItemGrid::placesFor(m_count);
    m_selected = std::min(m_selected, m_places - 1);
    std::vector<ItemGrid::Entry> entries;
    // Unknown items keep their entry with a null record, so place i and m_list[i] remain the same
    // item.
    for (const PackInfo& item : m_list) entries.push_back({itemRecord(item.itemId), item.quantity});
    m_grid.build(m_view, kGridContainerTag, m_places, entries, this,
                 stage::menuHandler(&PackLayer::menuGoodsSelectCallback), true);
    // After a use the labels are still the ones from the last drawing and would go on showing the
    // old item if nothing is selected now.
    clearLabels();
    if (!m_used) {
        // The first drawing selects item 0 only when there is one the table knows.
        m_selected = isItem(0) ? 0 : -1;
        // Place 0 is highlighted here even if m_selected is -1, unlike after a use.
        m_grid.select(0);
    } else {
        // After a use the selection follows the list: past its end (the last item went) it is none.
        if (!isItem(m_selected)) m_selected = -1;
        // Using up the last of 25 items leaves m_selected at 24 with m_count 24, so it becomes -1,
        // and select(-1) hides every frame.
        m_grid.select(m_selected);
    }
    if (m_selected >= 0) showItem(m_selected);
}

// ---- Buttons -----------------------------------------------------------------------------------

void PackLayer::menuGoodsSelectCallback(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    const int t = item->tag();
    if (t < 0 || t >= m_places) return;
    clearLabels();
    // An empty place can be highlighted, but it leaves m_selected at -1, which makes the use
    // button do nothing.
    m_selected = isItem(t) ? t : -1;
    if (m_selected >= 0) showItem(m_selected);
    m_grid.select(t);
}

void PackLayer::msgUseGoodsCallback(stage::Ref*) {
    if (!isItem(m_selected)) return;
    const PackRecord* record = itemRecord(m_list[static_cast<size_t>(m_selected)].itemId);
    if (record->usable == 0) return;
    // The name comes from the label, which showItem filled when the item was selected.
    const std::string question = LoadText(kUseQuestionStartText) +
                                 (m_nameLabel ? m_nameLabel->string() : std::string()) + LoadText(kUseQuestionEndText);
    showMessage(question.c_str(), kMessageBoxChoice, this, stage::menuHandler(&PackLayer::menuUseGoodsCallback),
                nullptr);
}

void PackLayer::menuUseGoodsCallback(stage::Ref*) {
    // Checked again because the question stood open since the first check, and the index is used
    // directly below.
    if (!isItem(m_selected)) return;
    showWaiting(kRequestTimeout, nullptr, nullptr);
    // Only the item id follows the session fields, and the size reserved has to match it; no
    // quantity is sent, as one use is one piece.
    auto* package =
        NewRequest(kUseCommand, SessionFieldsBytes() + sizeof m_list[static_cast<size_t>(m_selected)].itemId);
    WriteSessionFields(package->GetBuffer());
    package->GetBuffer()->Write(m_list[static_cast<size_t>(m_selected)].itemId);
    Singleton<HttpConnect>::getInstance()->send(package, this, httpResponseHandler(&PackLayer::httpResponseCallback));
}

void PackLayer::menubreakCallback(stage::Ref*) { Singleton<App>::getInstance()->replace(createHubScreen()); }

// ---- Commands ----------------------------------------------------------------------------------

void PackLayer::sendBagReq() {
    auto* package = NewRequest(kPackCommand, SessionFieldsBytes());
    WriteSessionFields(package->GetBuffer());
    Singleton<HttpConnect>::getInstance()->send(package, this, httpResponseHandler(&PackLayer::httpResponseCallback));
}

void PackLayer::httpResponseCallback(int code, RecvPackage* package) {
    hideWaiting();
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    const short command = package->GetCommand();
    const short status = package->GetStatus();
    if (command == kPackAnswer) {
        if (status != 0) return;
        App::appLog("pack response!");
        std::vector<PackInfo> list;
        const int count = ReadPackList(*package->GetBuffer(), list);
        // A cut-short answer ends here, with the list, the count and the drawing still as they
        // were.
        if (AnswerCutShort(package, this)) return;
        m_list = std::move(list);
        m_count = count;
        // The order matters: DataReset builds into m_view and writes to the labels, which this
        // call replaces.
        loadGameResource();
        DataReset();
    } else if (command == kUseAnswer) {
        if (status == 0) {
            if (!isItem(m_selected)) return;
            // The item's name is taken before the places move up, so the message names what was used.
            const std::string usedName = itemRecord(m_list[static_cast<size_t>(m_selected)].itemId)->name;
            PackInfo& entry = m_list[static_cast<size_t>(m_selected)];
            // The last piece takes its entry along, so no place is left showing 0. Later items
            // move up one: after item 2 is used up, index 2 names the former item 3, which becomes
            // the selection.
            if (entry.quantity <= 1) {
                m_list.erase(m_list.begin() + m_selected);
                // isItem bounds the index by m_count, so it has to shrink with the list.
                --m_count;
            } else {
                --entry.quantity;
            }
            // Set before DataReset, which would otherwise jump back to item 0.
            m_used = true;
            DataReset();
            const std::string text = usedName + LoadText(kUsedText);
            showMessage(text.c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        } else if (const int text = useRefusalText(status)) {
            showMessage(LoadText(text).c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        }
    } else {
        App::appLog("Response: kResponseCodeOk");
    }
}
