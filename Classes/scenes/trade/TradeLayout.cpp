/*
 * Builds the pictures and text lines of the trade screens. The lines are joined from numbered
 * language texts and plain numbers, with no space added between the parts, so any spacing has to
 * come from the texts themselves.
 */
#include "scenes/trade/TradeLayout.h"

#include "shell/text/LanguageResource.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/GameStyle.h"
#include "shell/widgets/Ink.h"
#include "stage/node/Director.h"
#include "stage/sprite/Sprite.h"

namespace trade {
namespace {

constexpr int kPriceText = 24;
constexpr int kFirstCurrencyText = 25;
constexpr int kSecondCurrencyText = 26;
constexpr int kWearText = 225;
constexpr int kUnbreakableText = 226;

} // namespace

// A missing frame returns before the parent is touched; the caller must allow for null.
stage::Sprite* addPicture(stage::Node* parent, const std::string& frame, stage::Vec2 at, float scale) {
    stage::Sprite* picture = frameSpriteOrNull(frame);
    if (!picture) return nullptr;
    picture->setScale(scale);
    picture->setPosition(at);
    parent->addChild(picture);
    return picture;
}

std::string priceLine(int price, int currency) {
    return LoadText(kPriceText) + ":" + std::to_string(price) +
           LoadText(currency == 1 ? kFirstCurrencyText : kSecondCurrencyText);
}

std::string wearLine(int current, int limit, bool unbreakable) {
    // wearLine(30, 100) ends in "30/100"; with limit 0 or `unbreakable` set, `current` is dropped
    // and text 226 stands in its place.
    if (limit != 0 && !unbreakable) return LoadText(kWearText) + std::to_string(current) + "/" + std::to_string(limit);
    return LoadText(kWearText) + LoadText(kUnbreakableText);
}

std::string equipmentFrame(int number) { return frameNameWithNumber("zhuangbei_0%d.png", number); }

} // namespace trade
