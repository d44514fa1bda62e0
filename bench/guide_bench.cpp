// guide-bench: what a story dialogue costs per frame. Dialogue 1 of the guided start played from
// its first line to its fade, each frame updated and drawn by the software renderer at 480 × 800
// (the typewriters redraw their stencils on every draw), next to the 16.7 ms frame budget. Needs
// the compiled content in KAV_ASSETS (the dialogue table and the portraits).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "scenes/NewbieGuide/DialogueLayer.h"
#include "scenes/NewbieGuide/typewriteNode.h"
#include "shell/AppDelegate.h"
#include "shell/layers/BaseLayer.h"
#include "stage/base/Log.h"
#include "stage/node/Director.h"
#include "stage/node/Scene.h"
#include "stage/render/OffscreenCanvas.h"
#include "stage/services/FileUtils.h"
#include "stage/sprite/SpriteFrameCache.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;
constexpr double kBudgetMs = 1000.0 / 60.0;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

int Typewriters(stage::Node* node) {
    int n = dynamic_cast<typewriteNode*>(node) ? 1 : 0;
    for (stage::Node* child : node->children()) n += Typewriters(child);
    return n;
}

} // namespace

int main() {
    stage::setLogToStderr(false);
    const char* assets = std::getenv("KAV_ASSETS");
    if (!assets) {
        std::printf("guide-bench: KAV_ASSETS names the compiled content; nothing measured.\n");
        return 0;
    }
    stage::FileUtils::instance().setAssetRoot(assets);
    for (const auto& sheet : AppDelegate::kSharedSheets)
        stage::SpriteFrameCache::instance().addSpriteFramesWithFile(sheet[0], sheet[1]);
    stage::OffscreenCanvas canvas(480, 800);
    if (!canvas.valid()) {
        std::printf("guide-bench: no software canvas; nothing measured.\n");
        return 0;
    }

    stage::Director& director = stage::Director::instance();
    director.setDesignSize({480, 800});
    director.setFrameSize({480, 800});
    stage::Scene* scene = stage::Scene::create();
    BaseLayer* screen = BaseLayer::create();
    scene->addChild(screen);
    director.runWithScene(scene);
    DialogueLayer* dialogue = DialogueLayer::create();
    dialogue->setDialogueStep(1);
    screen->addChild(dialogue, 6);
    stage::WeakRef<DialogueLayer> alive(dialogue);

    std::vector<double> frames;
    std::vector<int> lineCounts;
    while (alive && alive.get()->touchActive() && frames.size() < 60 * 120) {
        const auto t0 = Clock::now();
        director.mainLoop(kFrame);
        canvas.render(director);
        const double ms = Ms(t0, Clock::now());
        frames.push_back(ms);
        lineCounts.push_back(alive ? Typewriters(alive.get()) : 0);
    }
    // The frames with every line on screen, past the one that rendered the last line's text.
    const int mostLines = lineCounts.empty() ? 0 : *std::max_element(lineCounts.begin(), lineCounts.end());
    std::vector<double> full;
    for (size_t i = 0; i < frames.size(); ++i)
        if (lineCounts[i] == mostLines && i > 0 && lineCounts[i - 1] == mostLines) full.push_back(frames[i]);
    std::sort(full.begin(), full.end());
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double ms : frames) sum += ms;
    std::printf("Story dialogue 1 (software renderer, 480 x 800)\n");
    std::printf("  frames typed: %zu (%.1f s), median %.3f ms, mean %.3f ms, worst %.3f ms\n", frames.size(),
                frames.size() * kFrame, sorted.empty() ? 0 : sorted[sorted.size() / 2],
                frames.empty() ? 0 : sum / static_cast<double>(frames.size()), sorted.empty() ? 0 : sorted.back());
    const double median = full.empty() ? 0 : full[full.size() / 2], worst = full.empty() ? 0 : full.back();
    std::printf("  with all %d lines on screen: median %.3f ms, worst %.3f ms (%.1f%% of the %.1f ms budget)\n",
                mostLines, median, worst, worst / kBudgetMs * 100, kBudgetMs);
    std::printf("  (the worst frame of all renders a new line's text once)\n");
    director.reset();
    return 0;
}
