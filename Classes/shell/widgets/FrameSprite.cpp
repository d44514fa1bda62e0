// Checked sprites from sheet frames.
#include "shell/widgets/FrameSprite.h"

#include <cstdio>

#include "stage/node/Node.h"
#include "stage/sprite/Sprite.h"
#include "stage/sprite/SpriteFrameCache.h"

stage::Sprite* frameSpriteOrNull(const std::string& name) {
    stage::SpriteFrame* frame = stage::SpriteFrameCache::instance().frameByName(name);
    return frame ? stage::Sprite::createWithFrame(frame) : nullptr;
}

stage::Sprite* frameSpriteOrPlaceholder(const std::string& name) {
    if (stage::Sprite* sprite = frameSpriteOrNull(name)) return sprite;
    return frameSpriteOrNull("wenhao.png");
}

std::string frameNameWithNumber(const char* format, int number) {
    // Room for 127 characters and the terminator: snprintf cuts a longer name short and still
    // returns a non-negative length, so only a formatting error gives the empty string.
    char name[128];
    int n = std::snprintf(name, sizeof name, format, number);
    if (n < 0) return {};
    return std::string(name);
}

stage::Sprite* addFrameSprite(stage::Node* parent, const char* name, stage::Vec2 at) {
    // Tested here because building the std::string argument below from a null pointer would be
    // undefined.
    if (!name) return nullptr;
    stage::Sprite* sprite = frameSpriteOrNull(name);
    if (!sprite) return nullptr;
    sprite->setPosition(at);
    parent->addChild(sprite);
    return sprite;
}
