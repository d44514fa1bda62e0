// fight-bench: what the fight costs. The decoding of a 1 000-message fight script (Google
// Benchmark); every frame of the guide fight (update, then the software draw at 480 × 800) from
// the tap that asks for it, through the answer's frame that builds it, to the frames after it
// went (the settlement), with the worst frames of the wait for the answer, of the wait before the
// first step, of the steps and of the end, and the building frame itself, given by phase (input,
// pictures handed over, update, release, draw, upload) in wall-clock and in the main thread's
// processor time (on a shared machine the two part when other processes take the core); and one
// frame at the busiest moment, next to the 16.7 ms frame budget. Uses the content in KAV_ASSETS
// when it holds the fight sheets, else stand-in pictures of fighter size made in memory.
// FIGHT_BENCH_TRACE=1 also lists every frame that took over 3 ms (FIGHT_BENCH_TRACE=MS: over MS).
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/GameData.h"
#include "hexrig/protocol/ReadBuffer.h"
#include "hexrig/protocol/WriteBuffer.h"
#include "scenes/fight/FightLayer.h"
#include "scenes/fight/FightScript.h"
#include "scenes/fight/FighterArt.h"
#include "scenes/fight/IFighter.h"
#include "shell/layers/BaseLayer.h"
#include "shell/widgets/FrameSprite.h"
#include "stage/base/Log.h"
#include "stage/base/MainQueue.h"
#include "stage/base/Random.h"
#include "stage/node/Director.h"
#include "stage/node/Scene.h"
#include "stage/render/Renderer.h"
#include "stage/render/SdlRenderer.h"
#include "stage/render/Texture.h"
#include "stage/sdl/SdlPictures.h"
#include "stage/services/FileUtils.h"
#include "stage/sprite/SpriteFrameCache.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;
constexpr double kBudgetMs = 1000.0 / 60.0;

// ---- Decoding ----------------------------------------------------------------------------------

std::vector<unsigned char> ScriptOf(int messages) {
    WriteBuffer out(64, kEndianBig);
    out.SetGrowLimit(1u << 24);
    for (const char* side : {"100158", "100217"}) {
        out.Write(side);
        out.Write("三个字");
        out.Write(static_cast<char>(40));
        out.Write(static_cast<char>(2));
        out.Write(static_cast<short>(30000));
    }
    out.Write(static_cast<char>(0));
    out.Write(static_cast<char>(6));
    out.Write(static_cast<char>(0));
    out.Write(messages * kFightMessageRecordSize);
    for (int i = 0; i < messages; ++i) {
        out.Write(i / 2);
        out.Write(static_cast<char>(1 + i % 8));
        out.Write(static_cast<char>(i % 2));
        out.Write(static_cast<char>(0));
        out.Write(i % 8 == 1 ? 6 : 37 + i);
    }
    out.Write(static_cast<char>(1));
    out.Write("Level up: 41!");
    return std::vector<unsigned char>(out.GetData(), out.GetData() + out.GetPos());
}

void BM_DecodeFightScript(benchmark::State& state) {
    const std::vector<unsigned char> bytes = ScriptOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ReadBuffer in(0, kEndianBig);
        in.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
        DecodedFight fight = DecodeFightScript(in, false);
        benchmark::DoNotOptimize(fight.messages.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_SetFightInfo(benchmark::State& state) {
    // As a screen does it: into GameData, replacing the last fight.
    const std::vector<unsigned char> bytes = ScriptOf(static_cast<int>(state.range(0)));
    GameData* data = Singleton<GameData>::getInstance();
    data->setSource(kFightSourceChallenge);
    for (auto _ : state) {
        ReadBuffer in(0, kEndianBig);
        in.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
        data->setFightInfo(&in);
        benchmark::DoNotOptimize(data->m_videoInfo.data());
    }
}

BENCHMARK(BM_DecodeFightScript)->Arg(18)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetFightInfo)->Arg(1000)->Unit(benchmark::kMicrosecond);

// ---- Stand-in pictures -------------------------------------------------------------------------

stage::Texture* Picture(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            const bool inside =
                (x - w / 2) * (x - w / 2) * h * h + (y - h / 2) * (y - h / 2) * w * w < w * w * h * h / 4;
            p[0] = r, p[1] = g, p[2] = b, p[3] = inside ? 255 : 0; // alpha edges: blending is part of the cost
        }
    }
    return stage::textureFromSurface(s, "bench-fight");
}

void AddFrames(stage::Texture* texture, const char* pattern, int count) {
    if (!pattern) return;
    stage::SpriteFrameCache& cache = stage::SpriteFrameCache::instance();
    for (int i = 1; i <= count; ++i) {
        const std::string name = frameNameWithNumber(pattern, i);
        const stage::Rect all(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
        cache.addSpriteFrame(stage::SpriteFrame::create(texture, all, name), name);
    }
}

// A folder of stand-in picture files and in-memory sheet frames of about the sizes the game uses.
class StandInContent {
public:
    StandInContent() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kav-fight-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) root_ = pattern;
        auto file = [&](const std::string& name, int w, int h) {
            const std::filesystem::path path = std::filesystem::path(root_) / name;
            std::filesystem::create_directories(path.parent_path());
            stage::RefPtr<stage::Texture> t(Picture(w, h, 90, 140, 200));
            SDL_Surface* surface = stage::surfaceFromImage(t->image());
            IMG_SavePNG(surface, path.c_str());
            SDL_FreeSurface(surface);
        };
        file("fight/fightBackground1.jpg", 480, 800);
        file("fight/fightBackground2.jpg", 480, 800);
        file("fight/xiaoguo/lifebar.png", 124, 14);
        file("fight/xiaoguo/atkcomlifeshuzi.png", 26 * 11, 26);
        file("fight/xiaoguo/atkcritlifeshuzi.png", 27 * 11, 28);
        for (int i = 1; i <= 10; ++i) file("fight/xiaoguo/fightxiaoguo" + std::to_string(i) + ".png", 200, 200);
        stage::FileUtils::instance().setAssetRoot(root_);

        fighter_ = Picture(180, 220, 200, 80, 60);
        skill_ = Picture(420, 300, 230, 200, 40);
        small_ = Picture(80, 60, 120, 120, 120);
        for (int row = 0; row <= 5; ++row) {
            const WeaponArt& w = WeaponArtFor(row);
            AddFrames(fighter_.get(), w.teleportPattern, kTeleportFrames);
            AddFrames(fighter_.get(), w.hurtPattern, 8);
            for (const FightAnimation* a : {&w.dodge, &w.revive, &w.melee, &w.ranged, &w.toss}) {
                AddFrames(fighter_.get(), a->pattern, a->frames);
            }
        }
        for (int skill : {6, 7, 8, 9, 10, 28})
            AddFrames(skill_.get(), SkillArtFor(skill)->strike.pattern, SkillArtFor(skill)->strike.frames);
        AddFrames(fighter_.get(), kPunchArt.pattern, kPunchArt.frames);
        AddFrames(fighter_.get(), kDeathArt.pattern, kDeathArt.frames);
        AddFrames(skill_.get(), kSkill27StrikeArt.pattern, kSkill27StrikeArt.frames);
        for (const char* name : {"fightheadBg.png", "touxiang01.png", "fightLV.png", "tiaoguozhangdou.png",
                                 "zhandoujiasu01.png", "zhandoujiasu02.png"}) {
            AddFrames(small_.get(), name, 1);
        }
    }
    ~StandInContent() {
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }

private:
    std::string root_;
    stage::RefPtr<stage::Texture> fighter_, skill_, small_;
};

// ---- The fight scene ---------------------------------------------------------------------------

// A requesting screen alone on the stage, one frame after it came.
BaseLayer* ShowRequester() {
    stage::Director& director = stage::Director::instance();
    director.reset();
    IFighter::m_jiasu = 1.0f;
    IFighter::setJiaSu();
    stage::Scene* scene = stage::Scene::create();
    BaseLayer* requester = BaseLayer::create();
    scene->addChild(requester);
    director.runWithScene(scene);
    director.mainLoop(kFrame);
    return requester;
}

// The guide fight over `requester`, as a screen starts it from its answer; returns the fight layer.
FightLayer* BuildGuideFight(BaseLayer* requester) {
    GameData* data = Singleton<GameData>::getInstance();
    data->setSource(kFightSourceChallenge);
    data->getGuideFightData();
    FightLayer* fight = FightLayer::create();
    fight->startFight("0");
    requester->addChild(fight, FightLayer::kOverlayZOrder);
    return fight;
}

FightLayer* StartGuideFight() { return BuildGuideFight(ShowRequester()); }

// The main thread's processor time: what a frame costs without the time the shared machine gave
// to other processes meanwhile.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The software renderer of a canvas, timing the uploads of pictures it is handed ahead of use.
class TimedRenderer final : public stage::SdlRenderer {
public:
    using SdlRenderer::SdlRenderer;
    bool prepareTexture(const stage::Texture* texture) override {
        const auto t0 = Clock::now();
        const bool done = SdlRenderer::prepareTexture(texture);
        uploadMs += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        return done;
    }
    double uploadMs = 0;
};

// A 480 × 800 software canvas as the driver's, with the timed renderer.
class BenchCanvas {
public:
    BenchCanvas() {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 480, 800, 32, SDL_PIXELFORMAT_ARGB8888);
        if (surface_) sdl_ = SDL_CreateSoftwareRenderer(surface_);
        if (sdl_) renderer_ = std::make_unique<TimedRenderer>(sdl_);
    }
    ~BenchCanvas() {
        renderer_.reset();
        if (sdl_) SDL_DestroyRenderer(sdl_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    bool valid() const { return renderer_ != nullptr; }
    TimedRenderer& renderer() { return *renderer_; }
    SDL_Surface* surface() const { return surface_; }
    void render(stage::Director& director) {
        renderer_->beginFrame();
        director.render(*renderer_);
        renderer_->endFrame();
        SDL_RenderPresent(sdl_);
    }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<TimedRenderer> renderer_;
};

// Where one frame's time went.
struct FramePhases {
    double input = 0;    // the tap that asks for the fight, or the answer that builds it
    double handOver = 0; // decoded pixels handed to their pictures (the main queue)
    double update = 0;   // actions, timers, the fight's steps
    double release = 0;  // the fight and its pictures let go
    double draw = 0;     // the scene drawn by the software renderer
    double upload = 0;   // preloaded pictures uploaded to the renderer
    double cpu = 0;      // the main thread's processor time over the frame
    double total() const { return input + handOver + update + release + draw + upload; }
};

void PrintPhases(const char* what, size_t index, const FramePhases& f) {
    std::printf(
        "    %s: frame #%zu, %.3f ms = input %.3f + hand-over %.3f + update %.3f + release %.3f + draw %.3f + "
        "upload %.3f (processor %.3f)\n",
        what, index + 1, f.total(), f.input, f.handOver, f.update, f.release, f.draw, f.upload, f.cpu);
}

// Frames from the tap that asks for the fight to the frame whose answer brings it.
constexpr size_t kAnswerFrames = 3;
// What a frame was, for the steps recorded beside it: before the fight existed, or after it went.
constexpr int kBeforeFight = -2;
constexpr int kFightGone = -1;

void SaveShot(const char* folder, size_t frame, SDL_Surface* surface) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04zu.png", frame);
    IMG_SavePNG(surface, (std::filesystem::path(folder) / name).c_str());
}

void MeasureFightFrames() {
    stage::Director& director = stage::Director::instance();
    BenchCanvas canvas;
    if (!canvas.valid()) {
        std::printf("\nNo software canvas: the fight frame was not measured.\n");
        return;
    }
    // FIGHT_BENCH_SHOTS=folder: some frames as pictures (from the frame that builds the fight: its
    // first five, then one in 80), with the same background in every run, to compare two builds.
    const char* shots = std::getenv("FIGHT_BENCH_SHOTS");
    const char* trace = std::getenv("FIGHT_BENCH_TRACE");
    const double traceOver = trace && std::atof(trace) > 0 ? std::atof(trace) : 3.0;
    if (shots) stage::Random::shared().seed(1);

    // The whole fight once, from the tap that asks for it: the cost of every frame (update and
    // software draw) by phase, and how much each frame draws. Pictures start cold, as after a
    // fight that let its own go.
    stage::SpriteFrameCache::instance().removeSheetsUnder("fight/");
    stage::TextureCache::instance().removeUnder("fight/");
    // The requesting screen, drawn: a window has drawn many frames of it before any fight.
    BaseLayer* requester = ShowRequester();
    canvas.render(director);
    stage::RefPtr<FightLayer> fight;
    double buildMs = 0;
    size_t sheetCount = 0, sheetBytes = 0;
    std::vector<long> drawn;
    std::vector<int> steps;
    std::vector<FramePhases> frames;
    while (drawn.size() < 60 * 120) {
        const size_t index = frames.size();
        if (index > kAnswerFrames && !fight) break;
        FramePhases f;
        const double c0 = CpuMs();
        const auto t0 = Clock::now();
        // The tap shows the waiting overlay, as a screen that sends its request; a few frames later
        // the answer takes it away and builds the fight (an answer comes at the start of a frame).
        if (index == 0) requester->showWaiting(20, nullptr, nullptr);
        if (index == kAnswerFrames) {
            requester->hideWaiting();
            const auto b0 = Clock::now();
            fight = stage::RefPtr<FightLayer>(BuildGuideFight(requester));
            buildMs = Ms(b0, Clock::now());
        }
        const auto ti = Clock::now();
        stage::MainQueue::instance().drain();
        const auto tq = Clock::now();
        director.mainLoop(kFrame);
        const auto tu = Clock::now();
        // The bench holds the fight too, so that letting it go (the scene's last act, at the end of
        // the frame that removed it) is timed on its own.
        const bool gone = fight && !fight->parent();
        const int step = !fight ? kBeforeFight : gone ? kFightGone : fight->getNextIndex();
        if (gone) fight = stage::RefPtr<FightLayer>();
        const auto tr = Clock::now();
        if (step > 0 && sheetCount == 0) {
            // Every sheet is loaded by the first step.
            for (const std::string& sheet : fight->getPreloadedSheets()) {
                if (stage::Texture* t = stage::SpriteFrameCache::instance().sheetTexture(sheet + ".plist")) {
                    sheetBytes += static_cast<size_t>(t->width()) * t->height() * 4;
                    ++sheetCount;
                }
            }
        }
        canvas.renderer().uploadMs = 0;
        canvas.render(director);
        const auto t1 = Clock::now();
        f.input = Ms(t0, ti);
        f.handOver = Ms(ti, tq);
        f.update = Ms(tq, tu);
        f.release = Ms(tu, tr);
        f.upload = canvas.renderer().uploadMs;
        f.draw = Ms(tr, t1) - f.upload;
        f.cpu = CpuMs() - c0;
        frames.push_back(f);
        if (trace && f.total() > traceOver) PrintPhases("slow", frames.size() - 1, f);
        if (shots && index >= kAnswerFrames && (index - kAnswerFrames < 5 || (index - kAnswerFrames) % 80 == 0))
            SaveShot(shots, index - kAnswerFrames, canvas.surface());
        // Until the first step the frames come at the window's pace, as the preload expects:
        // what a window spends waiting for the next frame is not part of any frame.
        if (step == 0 || step == kBeforeFight)
            std::this_thread::sleep_until(t0 + std::chrono::microseconds(static_cast<long>(kFrame * 1e6)));
        // What the frame drew, as the canvas counted it.
        drawn.push_back(canvas.renderer().triangles());
        steps.push_back(step);
    }
    // The frames after the scene went (the settlement stays), while what it let go may still be
    // on its way out.
    for (int i = 0; i < 90; ++i) {
        FramePhases f;
        const double c0 = CpuMs();
        const auto t0 = Clock::now();
        director.mainLoop(kFrame);
        const auto tu = Clock::now();
        canvas.render(director);
        f.update = Ms(t0, tu);
        f.draw = Ms(tu, Clock::now());
        f.cpu = CpuMs() - c0;
        frames.push_back(f);
        drawn.push_back(canvas.renderer().triangles());
        steps.push_back(kFightGone);
    }
    if (frames.size() <= kAnswerFrames + 1) return;
    // The tap and the wait for the answer, the frame that builds the fight, the frames before its
    // first step (the wait in which the sheets are preloaded), during the steps, and from the
    // frame that let the fight go.
    const size_t built = kAnswerFrames;
    size_t firstStep = built;
    while (firstStep < steps.size() && steps[firstStep] == 0) ++firstStep;
    size_t lastStep = firstStep;
    while (lastStep < steps.size() && steps[lastStep] > 0) ++lastStep;
    const auto worstOf = [&](size_t from, size_t to) {
        size_t worst = from;
        for (size_t i = from; i < to; ++i) {
            if (frames[i].total() > frames[worst].total()) worst = i;
        }
        return worst;
    };
    const size_t worstAsk = worstOf(0, built);
    const size_t worstWait = worstOf(built + 1, firstStep);
    const size_t worstPlay = worstOf(firstStep, lastStep);
    const size_t worstEnd = worstOf(lastStep, frames.size());
    const size_t worstAll = worstOf(0, frames.size());
    size_t worstCpu = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].cpu > frames[worstCpu].cpu) worstCpu = i;
    }
    const size_t busiest = static_cast<size_t>(std::max_element(drawn.begin(), drawn.end()) - drawn.begin());
    double sum = 0;
    for (const FramePhases& f : frames) sum += f.total();

    // That frame again, from fresh runs: the update, then the draw (text already rendered).
    std::vector<double> update, draw;
    for (int run = 0; run < 25; ++run) {
        stage::WeakRef<FightLayer> again(StartGuideFight());
        for (size_t f = built; f < busiest; ++f) director.mainLoop(kFrame);
        canvas.render(director);
        const auto t0 = Clock::now();
        director.mainLoop(kFrame);
        const auto t1 = Clock::now();
        canvas.render(director);
        const auto t2 = Clock::now();
        update.push_back(Ms(t0, t1));
        draw.push_back(Ms(t1, t2));
    }
    director.reset();

    const char* where = worstAll < built       ? "waiting for the answer"
                        : worstAll == built    ? "the answer's, building the fight"
                        : worstAll < firstStep ? "in the wait before the first step"
                        : worstAll < lastStep  ? "during the steps"
                                               : "the end, the settlement and letting the fight go";
    const double u = Median(update), d = Median(draw);
    std::printf("\nFight scene, guide fight (software renderer, 480 x 800, pictures not yet loaded)\n");
    std::printf(
        "  building the fight (in the answer's frame, #%zu): %.3f ms; %zu sheets preloaded (%.1f MB of pixels)\n",
        built + 1, buildMs, sheetCount, sheetBytes / 1e6);
    std::printf("  frames played: %zu from the tap (the fight built in #%zu, %.1f s of fight), then %d after it\n",
                lastStep, built + 1, (lastStep - built) * kFrame, static_cast<int>(frames.size() - lastStep));
    std::printf("  mean frame %.3f ms\n", sum / static_cast<double>(frames.size()));
    std::printf(
        "  worst fight frame, from the tap to the settlement (update + software draw): %.3f ms (frame #%zu, %s)\n",
        frames[worstAll].total(), worstAll + 1, where);
    PrintPhases("worst from the tap to the answer", worstAsk, frames[worstAsk]);
    PrintPhases("the answer's frame, building the fight", built, frames[built]);
    if (worstWait < firstStep) PrintPhases("worst before the first step", worstWait, frames[worstWait]);
    if (worstPlay < lastStep) PrintPhases("worst during the steps", worstPlay, frames[worstPlay]);
    PrintPhases("worst from the end on (settlement)", worstEnd, frames[worstEnd]);
    PrintPhases("worst in the main thread's processor time", worstCpu, frames[worstCpu]);
    std::printf("  busiest frame: #%zu at %.2f s of fight, step %d handed out, %ld triangles\n", busiest + 1,
                (busiest - built + 1) * kFrame, steps[busiest] - 1, drawn[busiest]);
    std::printf(
        "  one frame there (median of %zu runs): update %.3f ms + draw %.3f ms = %.3f ms, %.1f%% of the "
        "%.1f ms budget\n",
        update.size(), u, d, u + d, (u + d) / kBudgetMs * 100, kBudgetMs);
}

} // namespace

int main(int argc, char** argv) {
    stage::setLogToStderr(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const char* assets = std::getenv("KAV_ASSETS");
    const bool content =
        assets && std::filesystem::exists(std::filesystem::path(assets) / "fight/shunyi/shunyi_shunyi.plist");
    StandInContent* standIn = nullptr;
    if (content)
        stage::FileUtils::instance().setAssetRoot(assets);
    else
        standIn = new StandInContent();
    std::printf("\nPictures: %s\n", content ? assets : "stand-ins made in memory (no fight content in KAV_ASSETS)");
    MeasureFightFrames();
    delete standIn;
    return 0;
}
