// kav-bench: what a frame of the engine costs. For N moving, fading sprites: the update (actions,
// timers, autorelease), the draw in the software renderer at 480 × 800, and the same draw list
// sent straight to SDL_RenderGeometry (the ratio is the scene graph's overhead); and a frame of a
// typical 100-node screen. Prints Google Benchmark's table, then a summary.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "BenchScene.h"
#include "stage/base/Log.h"
#include "stage/node/Director.h"
#include "stage/render/OffscreenCanvas.h"
#include "stage/render/SdlRenderer.h"
#include "stage/render/Texture.h"
#include "stage/sdl/SdlPictures.h"

namespace {

using Clock = std::chrono::steady_clock;

stage::Texture* spriteTexture() {
    // The library may call a benchmark function several times while it settles on an iteration
    // count, so the picture is made once and shared. makeSpriteTexture retains it, so it outlives
    // the scenes that use it.
    static stage::Texture* texture = bench::makeSpriteTexture();
    return texture;
}

// Microseconds per iteration measured by each benchmark, for the summary.
std::map<std::string, double>& figures() {
    static std::map<std::string, double> f;
    return f;
}

// Runs `body` once per iteration and stores the mean wall-clock time under `key`: 500 iterations
// in 1,000,000 us give 2000. When the library repeats a benchmark with more iterations, the later
// run overwrites the earlier one, so the summary shows the last. Set-up belongs outside `body`, or
// it is counted.
template <class Body>
void timed(benchmark::State& state, const std::string& key, Body body) {
    auto start = Clock::now();
    for (auto _ : state) body();
    double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (state.iterations() > 0) figures()[key] = us / double(state.iterations());
}

// Gives names such as "update/1000". The benchmarks store under these and printSummary looks them
// up again, so the prefixes must agree in both places.
std::string key(const char* what, int n) { return std::string(what) + "/" + std::to_string(n); }

void BM_SpritesUpdate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // The reset has to come before buildSpriteScene, which starts the actions while building:
    // after it, the sprites would stand still and the update would have little to do.
    stage::Director::instance().reset();
    bench::runScene(bench::buildSpriteScene(n, spriteTexture(), 7));
    // runScene left the director without a renderer, so mainLoop costs only the update here.
    timed(state, key("update", n), [] { stage::Director::instance().mainLoop(1.0 / 60); });
    stage::Director::instance().reset();
}

void BM_SpritesDraw(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    stage::Director::instance().reset();
    bench::runScene(bench::buildSpriteScene(n, spriteTexture(), 7));
    stage::OffscreenCanvas canvas;
    stage::Director::instance().mainLoop(0.3); // some sprites faded, some moved
    // Nothing updates between iterations, so the same still frame is drawn each time.
    timed(state, key("draw", n), [&] { canvas.render(stage::Director::instance()); });
    stage::Director::instance().reset();
}

void BM_SpritesDrawRawSdl(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    stage::Director::instance().reset();
    bench::runScene(bench::buildSpriteScene(n, spriteTexture(), 7));
    stage::OffscreenCanvas canvas;
    stage::Director::instance().mainLoop(0.3);
    // The draw list of the same frame, in pixels, ready for SDL.
    bench::RecordingRenderer recorded;
    // Same count, seed and 0.3 s step as BM_SpritesDraw, so this is the draw list of the very
    // frame timed there and the two figures can be compared.
    stage::Director::instance().render(recorded);
    SDL_Renderer* sdl = canvas.renderer().sdlRenderer();
    std::vector<SDL_Vertex> vertices;
    for (const stage::Vertex& v : recorded.vertices) {
        // The engine's y grows upwards from the bottom and SDL's downwards from the top, so y =
        // 784 becomes 16 on the 800-high canvas.
        vertices.push_back(
            {{v.position.x, 800 - v.position.y}, {v.color.r, v.color.g, v.color.b, v.color.a}, {v.uv.x, v.uv.y}});
    }
    std::vector<SDL_Texture*> textures;
    // Looked up before timing, one entry per call, so that the loop below measures SDL alone. A
    // call without a texture keeps a null, which SDL_RenderGeometry draws as plain colour.
    for (const auto& call : recorded.calls)
        textures.push_back(call.texture ? stage::sdlTextureFor(*call.texture, sdl) : nullptr);
    timed(state, key("raw", n), [&] {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        for (size_t i = 0; i < recorded.calls.size(); ++i) {
            const auto& call = recorded.calls[i];
            // The recorded indices count from the call's first vertex, so the vertex pointer is
            // moved there rather than the indices rewritten.
            SDL_RenderGeometry(sdl, textures[i], vertices.data() + call.firstVertex, int(call.vertexCount),
                               recorded.indices.data() + call.firstIndex, int(call.indexCount));
        }
        SDL_RenderPresent(sdl);
    });
    stage::Director::instance().reset();
}

// Relies on each recorded call being one upright, textured quad of four vertices, which the sprite
// scene supplies. A scene with untextured shapes or batched quads could not be turned into copies
// this way.
void BM_SpritesDrawRawSdlCopies(benchmark::State& state) {
    // The same sprites as plain SDL rectangle copies with colour and alpha modulation: the fastest
    // the software renderer can do them, and what our renderer turns upright quads into.
    const int n = static_cast<int>(state.range(0));
    stage::Director::instance().reset();
    bench::runScene(bench::buildSpriteScene(n, spriteTexture(), 7));
    stage::OffscreenCanvas canvas;
    stage::Director::instance().mainLoop(0.3);
    bench::RecordingRenderer recorded;
    stage::Director::instance().render(recorded);
    SDL_Renderer* sdl = canvas.renderer().sdlRenderer();
    struct Copy {
        SDL_Texture* texture;
        SDL_Rect src;
        SDL_FRect dst;
        SDL_Color mod;
    };
    std::vector<Copy> copies;
    for (const auto& call : recorded.calls) {
        const stage::Vertex* v =
            recorded.vertices.data() + call.firstVertex; // bottom left, bottom right, top right, top left
        // Texture coordinates are fractions of the picture; the size turns them into the pixels
        // that SDL_Rect needs.
        const float tw = float(call.texture->width()), th = float(call.texture->height());
        // Corner 3 (top left) gives the origin and corner 1 (bottom right) the extent. A 32 x 32
        // sprite centred at (100, 200) has them at (84, 216) and (116, 184), which gives x = 84, y
        // = 800 - 216 = 584, and 32 by 32. A copy takes a single colour, so the first vertex
        // stands for all four.
        copies.push_back({stage::sdlTextureFor(*call.texture, sdl),
                          {int(v[3].uv.x * tw), int(v[3].uv.y * th), int((v[1].uv.x - v[3].uv.x) * tw),
                           int((v[1].uv.y - v[3].uv.y) * th)},
                          {v[3].position.x, 800 - v[3].position.y, v[1].position.x - v[3].position.x,
                           v[3].position.y - v[1].position.y},
                          {v[0].color.r, v[0].color.g, v[0].color.b, v[0].color.a}});
    }
    timed(state, key("rawcopy", n), [&] {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        for (const Copy& c : copies) {
            // Colour and alpha modulation are state of the texture, and these sprites share one
            // texture, so both are set before each copy; otherwise a sprite would be drawn with
            // the previous one's fade.
            SDL_SetTextureColorMod(c.texture, c.mod.r, c.mod.g, c.mod.b);
            SDL_SetTextureAlphaMod(c.texture, c.mod.a);
            SDL_RenderCopyF(sdl, c.texture, &c.src, &c.dst);
        }
        SDL_RenderPresent(sdl);
    });
    stage::Director::instance().reset();
}

void BM_TypicalScreenFrame(benchmark::State& state) {
    stage::Director::instance().reset();
    bench::runScene(bench::buildTypicalScreen(spriteTexture()));
    stage::OffscreenCanvas canvas;
    canvas.render(stage::Director::instance()); // labels render their text once
    stage::Director& d = stage::Director::instance();
    // Unlike the sprite benchmarks, one iteration is a whole frame, update and draw together, so
    // the animated icons keep changing between draws.
    timed(state, "screen-frame", [&] {
        d.mainLoop(1.0 / 60);
        canvas.render(d);
    });
    stage::Director::instance().reset();
}

void BM_TypicalScreenUpdate(benchmark::State& state) {
    stage::Director::instance().reset();
    bench::runScene(bench::buildTypicalScreen(spriteTexture()));
    timed(state, "screen-update", [] { stage::Director::instance().mainLoop(1.0 / 60); });
    stage::Director::instance().reset();
}

void BM_TypicalScreenWalk(benchmark::State& state) {
    // The tree walk alone (transforms and vertices, no pixels): what a headless frame draws.
    stage::Director::instance().reset();
    bench::runScene(bench::buildTypicalScreen(spriteTexture()));
    stage::NullRenderer null;
    // The screen is not updated between walks, so each iteration visits the same tree in the same
    // state.
    timed(state, "screen-walk", [&] { stage::Director::instance().render(null); });
    stage::Director::instance().reset();
}

// The counts must match the loop in printSummary, which shows a row only for 100, 1000 and 10000.
BENCHMARK(BM_SpritesUpdate)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpritesDraw)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpritesDrawRawSdl)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
void BM_ClipDraw(benchmark::State& state) {
    // One clip on an empty canvas: 0 a banner window (396 × 48, two labels), 1 the guide's darkened
    // screen with a highlighted hole (inverted, full screen).
    const bool guide = state.range(0) == 1;
    stage::Director::instance().reset();
    bench::runScene(bench::buildClipScene(guide));
    stage::OffscreenCanvas canvas;
    // Drawn once before timing, so that first-use work such as rendering the banner's text stays
    // out of the figure.
    canvas.render(stage::Director::instance());
    timed(state, guide ? "clip-guide" : "clip-banner", [&] { canvas.render(stage::Director::instance()); });
    stage::Director::instance().reset();
}

void BM_EmptyFrameDraw(benchmark::State& state) {
    // Clearing and presenting the canvas alone: the floor under every draw figure.
    stage::Director::instance().reset();
    // A scene without children still goes through the full render call, leaving only the fixed
    // cost of a frame.
    bench::runScene(stage::Scene::create());
    stage::OffscreenCanvas canvas;
    timed(state, "empty-draw", [&] { canvas.render(stage::Director::instance()); });
    stage::Director::instance().reset();
}

BENCHMARK(BM_SpritesDrawRawSdlCopies)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClipDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyFrameDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypicalScreenFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypicalScreenUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypicalScreenWalk)->Unit(benchmark::kMicrosecond);

void printSummary() {
    auto& f = figures();
    // -1 marks a benchmark that did not run, for example one left out by a filter on the command
    // line; a measured time cannot be negative. The count test comes first because f[k] would
    // insert a zero for a missing key.
    auto get = [&](const std::string& k) { return f.count(k) ? f[k] : -1.0; };
    std::printf("\nEngine frame costs (microseconds per frame; software renderer, 480 x 800)\n");
    std::printf(
        "raw geometry: the recorded draw list replayed with SDL_RenderGeometry, one call per sprite;\n"
        "raw copies: the same sprites as SDL_RenderCopyF with colour/alpha modulation (what we emit).\n");
    std::printf("%8s | %9s | %10s | %12s | %10s | %12s | %12s\n", "sprites", "update", "draw", "raw geometry",
                "raw copies", "vs geometry", "vs copies");
    std::printf("---------+-----------+------------+--------------+------------+--------------+-------------\n");
    for (int n : {100, 1000, 10000}) {
        double u = get(key("update", n)), d = get(key("draw", n)), r = get(key("raw", n)), c = get(key("rawcopy", n));
        // The percentages below need all three figures, so a count lacking one gets no row.
        if (d < 0 || r < 0 || c < 0) continue;
        // The last two columns are the engine's draw relative to each baseline: 1200 us against
        // 1000 us prints +20.0%, and a negative value means the engine's draw was quicker.
        std::printf("%8d | %9.1f | %10.1f | %12.1f | %10.1f | %+11.1f%% | %+11.1f%%\n", n, u, d, r, c,
                    (d / r - 1) * 100, (d / c - 1) * 100);
    }
    if (get("screen-frame") >= 0) {
        std::printf("\nTypical 100-node screen: frame %.1f us (update %.1f us, tree walk %.1f us)\n",
                    get("screen-frame"), get("screen-update"), get("screen-walk"));
        std::printf("Clearing and presenting an empty 480 x 800 canvas: %.1f us\n", get("empty-draw"));
        std::printf("A frame with one clip: banner window %.1f us, inverted full-screen guide overlay %.1f us\n",
                    get("clip-banner"), get("clip-guide"));
    }
}

} // namespace

int main(int argc, char** argv) {
    stage::setLogToStderr(false);
    benchmark::Initialize(&argc, argv);
    // Initialize takes its own flags out of argv, so whatever is left is unknown and ends the run
    // before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Must follow the run, since the figures are filled in only while the benchmarks execute.
    printSummary();
    return 0;
}
