// The help screen.
#include "scenes/help/HelpLayer.h"

#include "shell/widgets/GameStyle.h"

#include <algorithm>
#include <array>

#include "scenes/hub/MainLayer.h"
#include "shell/App.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/BackGroundLayer.h"
#include "shell/widgets/Ink.h"
#include "stage/node/Director.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"

namespace {

constexpr const char* kFont = kGameFont;
constexpr int kBackTag = 0;
// The lines are written in dark ink on the parchment, the headings in red-brown.
const stage::Color3B kHeadingInk{150, 40, 20};
// The first line of each topic: the hub, role, friends, the unused topic, skills, factions, the
// armory, the tower, the hill, the personal shop, and the closing section.
constexpr std::array<unsigned, 11> kHeadings = {0, 7, 14, 19, 26, 33, 40, 47, 54, 62, 67};

} // namespace

HelpLayer* HelpLayer::create() { return stage::createObject<HelpLayer>(); }

void HelpLayer::onEnter() {
    BaseLayer::onEnter();
    if (!m_table) loadGameResource();
}

void HelpLayer::onBackKey() { Singleton<App>::getInstance()->replace(MainLayer::create()); }

void HelpLayer::backMenu(stage::Ref*) { Singleton<App>::getInstance()->replace(MainLayer::create()); }

unsigned HelpLayer::helpLineCount() {
    unsigned n = 0;
    while (n < kMaxLines && kFirstText + static_cast<int>(n) < kEndText && LoadString(kFirstText + static_cast<int>(n)))
        ++n;
    return n;
}

bool HelpLayer::isHeading(unsigned line) {
    return std::find(kHeadings.begin(), kHeadings.end(), line) != kHeadings.end();
}

void HelpLayer::loadGameResource() {
    m_size = stage::Director::instance().winSize();
    const float w = m_size.width, h = m_size.height;

    // 1. Background, frame, back button and the table.
    BackGroundLayer::biaotiname = "title_bangzhu.png";
    addChild(BackGroundLayer::create());
    addChild(BackGroundLayer::m_addlayer({0.08f * w, 0.11f * h - 10, 0.8f * w, 0.8f * h - 20}));
    addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "fanhui.png", {0.8f * w, 36}, this,
                                        stage::menuHandler(&HelpLayer::backMenu), kBackTag, true, 1, 1));
    m_lines = helpLineCount();
    m_table = stage::TableView::create(this, {400, 600});
    m_table->setDirection(stage::ScrollDirection::Vertical);
    m_table->setVerticalFillOrder(stage::VerticalFillOrder::TopDown);
    m_table->setDelegate(this);
    m_table->setPosition(0.1f * w, 0.12f * h + 10);
    addChild(m_table);
    m_table->reloadData();

    // 3. The lines lie over the empty rows, from the top of the content down.
    float y = kRowHeight * static_cast<float>(m_lines);
    for (unsigned i = 0; i < m_lines; ++i) {
        const bool heading = isHeading(i);
        stage::Label* line = stage::Label::create(LoadText(kFirstText + static_cast<int>(i)), kFont,
                                                  heading ? 20.0f : 16.0f, {380, 0}, stage::TextHAlign::Left);
        if (!line) continue;
        line->setColor(heading ? kHeadingInk : kParchmentInk);
        y -= line->contentSize().height + 5;
        line->setPosition(heading ? 0.3f * w : 0, y);
        m_table->addToContainer(line);
    }
}

unsigned HelpLayer::cellCount(stage::TableView*) { return m_lines; }

stage::Size HelpLayer::cellSizeAt(stage::TableView*, unsigned) { return {400, kRowHeight}; }

stage::TableViewCell* HelpLayer::cellAt(stage::TableView* table, unsigned) {
    stage::TableViewCell* cell = table->dequeueCell();
    return cell ? cell : stage::TableViewCell::create();
}

void HelpLayer::cellTouched(stage::TableView*, stage::TableViewCell* cell) {
    App::appLog("cell touched at index:%u", cell ? cell->idx() : 0u);
}
