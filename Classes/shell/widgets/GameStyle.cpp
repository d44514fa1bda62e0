/*
 * Reads the window size from the director and builds labels that are anchored, placed, optionally
 * inked and handed to a parent in one call, attaching nothing when the label cannot be made.
 */
#include "shell/widgets/GameStyle.h"

#include "shell/widgets/Ink.h"
#include "stage/node/Director.h"

stage::Size winSize() { return stage::Director::instance().winSize(); }

stage::Label* addGameLabel(stage::Node* parent, const std::string& text, float size, stage::Vec2 at, stage::Vec2 anchor,
                           stage::Size box, stage::TextHAlign align, bool ink) {
    stage::Label* label = stage::Label::create(text, kGameFont, size, box, align, stage::TextVAlign::Center);
    if (!label) return nullptr;
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    if (ink) label->setColor(kParchmentInk);
    parent->addChild(label);
    return label;
}
