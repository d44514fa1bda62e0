// The contextual help button and its panel.
#include "scenes/help/ClassifyHelp.h"

#include "data/GameData.h"
#include "scenes/help/HelpTopics.h"
#include "shell/layers/MaskLayer.h"
#include "shell/text/LanguageResource.h"
#include "shell/text/SafeFormat.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/GameStyle.h"
#include "stage/node/Director.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"

namespace {

// Shows a help button that opens a panel of text for the current topic. HelpMenu serves both the
// button and the panel's close text, and m_open tells it which way to go. The panel is built
// afresh at each opening by loadGameResource and hangs entirely under one tagged mask, so closing
// removes a single child.
constexpr const char* kFont = kGameFont;
constexpr int kCloseText = 391;
constexpr uint8_t kPanelOpacity = 200;

// The top-centre anchor makes y the upper edge of the text, so callers can stack lines by
// subtracting each label's height. The height of 0 leaves that to the wrapped text.
stage::Label* helpLine(const std::string& text, float size, float width, stage::TextHAlign align) {
    stage::Label* label = stage::Label::create(text, kFont, size, {width, 0}, align);
    if (label) label->setAnchorPoint({0.5f, 1});
    return label;
}

} // namespace

ClassifyHelp* ClassifyHelp::create() { return stage::createObject<ClassifyHelp>(); }

bool ClassifyHelp::init() {
    if (!BaseLayer::init()) return false;
    m_size = stage::Director::instance().winSize();
    stage::MenuItem* button = nullptr;
    stage::Sprite* normal = frameSpriteOrNull("gamehelp.png");
    // A second sprite of the same picture, since the normal and pressed states each need their own
    // node.
    stage::Sprite* pressed = frameSpriteOrNull("gamehelp.png");
    if (normal) {
        normal->setFlipX(true);
        if (pressed) pressed->setFlipX(true);
        button = stage::MenuItemSprite::create(normal, pressed, this, stage::menuHandler(&ClassifyHelp::HelpMenu));
    }
    m_menu = stage::Menu::create({button});
    m_menu->setPosition(m_size.width - 30, m_size.height - 40);
    addChild(m_menu);
    m_open = false;
    return true;
}

void ClassifyHelp::HelpMenu(stage::Ref*) {
    if (!m_open) {
        loadGameResource();
        m_menu->setVisible(false);
        m_open = true;
        return;
    }
    // Takes the mask away with all the lines and the close text on it. The z order raised by
    // loadGameResource is then put back.
    removeChildByTag(kPanelTag);
    setZOrder(0);
    m_menu->setVisible(true);
    m_open = false;
}

void ClassifyHelp::loadGameResource() {
    const float w = m_size.width, h = m_size.height;
    setZOrder(kOpenZ);
    MaskLayer* mask = MaskLayer::create();
    mask->setOpacity(kPanelOpacity);
    mask->setPosition(0, 0);
    addChild(mask, 0, kPanelTag);

    // Read at each opening, so the panel follows the topic set at that moment.
    const HelpEnum topic = Singleton<GameData>::getInstance()->getWitchHelp();
    float y = 0.9f * h + 20;
    if (topic == kHelpChat) {
        // The chat's badges: a row per badge with the days of play it needs.
        for (int k = 1; k <= static_cast<int>(kChatBadgeDays.size()); ++k) {
            // Badge pictures count from 1 and the days array from 0: k = 1 pairs qian001.png with
            // entry 0. A missing picture leaves its text in place.
            if (stage::Sprite* badge = frameSpriteOrNull(frameNameWithNumber("qian00%d.png", k))) {
                badge->setPosition(0.1f * w + 24, y - 12);
                mask->addChild(badge);
            }
            std::string text = SafeFormat(LoadString(kChatBadgeText), {kChatBadgeDays[k - 1]});
            if (stage::Label* line = helpLine(text, 24, 380, stage::TextHAlign::Left)) {
                line->setPosition(0.6f * w, y);
                mask->addChild(line);
                y -= line->contentSize().height + 24;
            }
        }
    } else if (std::optional<HelpTopicTexts> texts = HelpTopicFor(topic)) {
        // The title centred, then the lines.
        for (int i = 0; i < texts->count; ++i) {
            // A topic's texts have consecutive numbers with the title first: first 10 and count 3
            // would load 10, 11 and 12.
            stage::Label* line = i == 0 ? helpLine(LoadText(texts->first), 28, 400, stage::TextHAlign::Center)
                                        : helpLine(LoadText(texts->first + i), 24, 400, stage::TextHAlign::Left);
            if (!line) continue;
            line->setPosition(0.5f * w, y);
            mask->addChild(line);
            y -= line->contentSize().height + 5;
        }
    }
    // An unknown value shows no lines, only the close text.

    stage::Menu* close = stage::Menu::create();
    close->setPosition(0, 0);
    if (stage::Label* text = stage::Label::create(LoadText(kCloseText), kFont, 24)) {
        text->setColor({255, 0, 0});
        stage::MenuItemLabel* item =
            stage::MenuItemLabel::create(text, this, stage::menuHandler(&ClassifyHelp::HelpMenu));
        // y now lies below the last line, so the close text follows the length of the topic.
        item->setPosition(0.5f * w, y - 20);
        close->addItem(item);
    }
    mask->addChild(close);
}
