// The fighters' looks: a colour per fighter, from his id and his head.
#include "scenes/fight/FighterLook.h"

#include <cstdint>

#include "data/FightData.h"
#include "scenes/fight/IFighter.h"
#include "stage/sprite/Sprite.h"

namespace {

// Heads 12 .. 23 are women's pictures.
constexpr int kFirstWomansHead = 12, kLastWomansHead = 23;
constexpr int kLooksPerHalf = kFighterLooks / 2;

// The clothes are drawn white: these colours become the clothes' colour. The skin is drawn in
// them too, so they are all warm (red at least as strong as green, green as blue): a cold colour
// would turn the skin grey or green. Men's looks first, then women's.
constexpr stage::Color3B kLookColours[kFighterLooks] = {
    {255, 170, 96},  {255, 124, 112}, {255, 222, 110}, {214, 168, 128},
    {255, 170, 212}, {226, 176, 255}, {255, 142, 164}, {222, 150, 196},
};

// A stable hash of the id's bytes (the same in every run and on every machine).
uint32_t idHash(const std::string& id) {
    uint32_t h = 2166136261u;
    for (unsigned char c : id) h = (h ^ c) * 16777619u;
    return h;
}

bool womansHead(int head) { return head >= kFirstWomansHead && head <= kLastWomansHead; }

} // namespace

int FighterLook(int head, const std::string& userId) {
    const int half = womansHead(head) ? kLooksPerHalf : 0;
    return half + static_cast<int>(idHash(userId) % kLooksPerHalf);
}

std::pair<int, int> FighterLooks(const FightingInfo& info) {
    const int left = FighterLook(info.leftHead, info.leftId);
    int right = FighterLook(info.rightHead, info.rightId);
    if (right == left) right = right - right % kLooksPerHalf + (right + 1) % kLooksPerHalf;
    return {left, right};
}

stage::Color3B FighterLookColour(int look) {
    const int i = ((look % kFighterLooks) + kFighterLooks) % kFighterLooks;
    return kLookColours[i];
}

void DressFighters(const FightingInfo& info, IFighter* left, IFighter* right) {
    const std::pair<int, int> looks = FighterLooks(info);
    if (left && left->getSprite()) left->getSprite()->setColor(FighterLookColour(looks.first));
    if (right && right->getSprite()) right->getSprite()->setColor(FighterLookColour(looks.second));
}
