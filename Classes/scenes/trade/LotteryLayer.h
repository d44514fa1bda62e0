// The lottery: twelve gifts on the border of a 4 × 4 grid. The start button asks the server for
// a draw; the selection frame then runs round the ring, each step slower than the one before,
// finishes its lap, runs zero or one more and stops on the gift the server chose, and the prize
// text is shown. The next draw starts where the frame stopped.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "scenes/trade/GiftListInf.h"
#include "shell/layers/BaseLayer.h"

class RecvPackage;

class LotteryLayer : public BaseLayer {
public:
    // The ring place the selection frame stands on; building the screen resets it to 0.
    static int selectpos;
    // The pseudo-random source of the extra laps (the C library's by default; tests replace it).
    static std::function<int()> randomSource;

    // Buttons (LotteryLayerMenu).
    static constexpr int kBackTag = 0;
    static constexpr int kStartTag = 1;
    // Children.
    static constexpr int kSelectionTag = 1501;
    static constexpr int kGiftsTag = 1502;
    static constexpr int kStartMenuTag = 1503;
    static constexpr int kRunMaskTag = 1504;
    // Commands.
    static constexpr short kGiftListCommand = 205;
    static constexpr short kDrawCommand = 206;
    // Seconds of a step's move, of the added pause per step, and of the pause before the prize.
    static constexpr float kStepSeconds = 0.01f;
    static constexpr float kFinalPause = 0.5f;

    // The grid cell of ring place `k` (0 .. 11): the top row left to right, the right column
    // down, the bottom row right to left, the left column up; -1 for any other place.
    static int itok(int k);
    // Where ring place `k` lies on the screen.
    static stage::Vec2 ringPosition(int k);
    // The ring places the frame visits from `from` to `target` with `laps` extra laps.
    static std::vector<int> wheelPath(int from, int target, int laps);

    static LotteryLayer* create();
    bool init() override;
    ~LotteryLayer() override;
    // The first time on the stage: builds the screen and asks for the gifts.
    void onEnter() override;
    // Back to the hub.
    void onBackKey() override;

    // Background, panels, back button, centre picture, text 184, the ring's frames and the selection.
    void loadGameResource();
    // Command 205.
    void sendGiftlistReq();
    // Command 206 with the draw kind.
    void sendLotteryReq();
    // Answers 1205 and 1206.
    void httpResponseCallback(int code, RecvPackage* package);
    // The start button and the gifts on their places.
    void printfLotteryInf();
    // Back (0) and start (1).
    void LotteryLayerMenu(stage::Ref* sender);
    // Runs the frame to ring place `target`, touches blocked meanwhile.
    void selectAction(int target);
    // The run ended: the prize text, and touches again.
    void afterAction();

    // ---- Inspection ----------------------------------------------------------------------------
    const std::vector<GiftListInf>& gifts() const { return m_gifts; }
    int drawKind() const { return m_drawKind; }
    const std::string& prizeText() const { return m_prizeText; }
    bool running() const { return getChildByTag(kRunMaskTag) != nullptr; }

private:
    int m_drawKind = 0;
    std::vector<GiftListInf> m_gifts;
    int m_prizeId = 0;
    std::string m_prizeText;
    bool m_built = false;
};
