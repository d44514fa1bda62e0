// The hub's walking fighter: walk 1–28, speak 29–39, walk 40–99, speak 100–110, walk 111–123,
// and again from 1, with a random line of texts 374 to 386 while he speaks.
#include "scenes/hub/MainLayer.h"

#include "shell/text/LanguageResource.h"
#include "shell/widgets/AniUtil.h"
#include "stage/actions/CompositeActions.h"
#include "stage/actions/InstantActions.h"
#include "stage/base/Random.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"

namespace {

constexpr int kFirstLine = 374;
constexpr int kLineCount = 13;
constexpr int kLastFrame = 123;
constexpr float kWalkSeconds = 0.15f;
constexpr float kSpeakSeconds = 0.3f;

} // namespace

void MainLayer::startkavacts() { kavacts(1); }

// Each call plays one stretch of frames and names the method that starts the next. A walk stretch
// leaves the first frame of the following speech in m_walkEnd, which the third branch, beginSpeek
// and endSpeek rely on, so the starts run 1, 29, 40, 100, 111 and back to 1.
void MainLayer::kavacts(int start) {
    int first = start, last;
    float delay = kWalkSeconds;
    stage::CallHandler next;
    if (start == 1) {
        last = 28;
        m_walkEnd = 29;
        next = stage::callHandler(&MainLayer::beginSpeek);
    } else if (start == 40) {
        last = 99;
        m_walkEnd = 100;
        next = stage::callHandler(&MainLayer::beginSpeek);
    } else if (start == m_walkEnd) {
        // Speech covers eleven frames with both ends counted, as 29 + 10 = 39 or 100 + 10 = 110.
        last = start + 10;
        delay = kSpeakSeconds;
        next = stage::callHandler(&MainLayer::endSpeek);
    } else {
        // Reached with start 111, the one start that is neither a fixed walk start nor m_walkEnd.
        last = kLastFrame;
        next = stage::callHandler(&MainLayer::startkavacts);
    }
    // Returning here ends the chain, since only the callback at the end of the sequence starts
    // another stretch.
    if (!m_walker) return;
    auto* frames = dynamic_cast<stage::FiniteTimeAction*>(
        AniUtil::animation2Plist("main/walk", "main/walk", "walk%03d.png", last + 1, first, delay, false));
    // Without the walking frames the fighter simply stands where he is.
    if (!frames || frames->duration() <= 0) return;
    m_walker->runAction(stage::Sequence::create({frames, stage::CallFunc::create(this, next)}));
}

void MainLayer::beginSpeek() {
    if (m_speech) {
        // Offsets 0 to 12 are added to 374.
        m_speech->setString(LoadText(stage::Random::shared().below(kLineCount) + kFirstLine));
        m_speech->setVisible(true);
    }
    kavacts(m_walkEnd);
}

void MainLayer::endSpeek() {
    if (m_speech) m_speech->setVisible(false);
    // m_walkEnd still holds the first speaking frame, so 29 + 11 = 40 and 100 + 11 = 111 are the
    // next walk starts.
    kavacts(m_walkEnd + 11);
}
