// Frame animations from numbered frames.
#include "shell/widgets/AniUtil.h"

#include <string>

#include "shell/widgets/FrameSprite.h"
#include "stage/actions/CompositeActions.h"
#include "stage/sprite/Animation.h"
#include "stage/sprite/SpriteFrameCache.h"

// Turns a numbered run of sheet frames into an action: the sheet goes into the shared frame cache
// first, then the frames are collected by name and wrapped in an Animate. The shorter overload
// only works out a delay and calls the longer one.
stage::Action* AniUtil::animation2Plist(const char* plistBase, const char* pngBase, const char* frameFormat, int count,
                                        int first, float delay, bool forever) {
    stage::SpriteFrameCache& cache = stage::SpriteFrameCache::instance();
    cache.addSpriteFramesWithFile(std::string(plistBase) + ".plist", std::string(pngBase) + ".png");
    stage::Animation* animation = stage::Animation::create();
    // count is an end number, not a quantity: first 2 with count 5 gives frames 2, 3 and 4.
    for (int i = first; i < count; ++i) animation->addSpriteFrameWithName(frameNameWithNumber(frameFormat, i));
    animation->setDelayPerUnit(delay);
    stage::Animate* animate = stage::Animate::create(animation);
    if (forever) return stage::RepeatForever::create(animate);
    return animate;
}

stage::Action* AniUtil::animation2Plist(const char* plistBase, const char* pngBase, const char* frameFormat,
                                        int count) {
    // Ten frames get 0.1 s each, so a full series lasts one second; the test avoids dividing by
    // zero.
    float delay = count > 0 ? 1.0f / static_cast<float>(count) : 0.0f;
    return animation2Plist(plistBase, pngBase, frameFormat, count, 0, delay, false);
}
