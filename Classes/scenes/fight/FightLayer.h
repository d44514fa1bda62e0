// The fight scene: a decoded fight replayed step by step with two fighters, a skip and a speed
// button, and at the end the settlement for the sources that have one. A requesting screen adds
// it over itself (z 60000) after decoding the fight; it removes itself when the fight is over.
#pragma once
#include "data/FightData.h"
#include "shell/layers/BaseLayer.h"
#include "stage/sprite/Sprite.h"

#include <map>
#include <string>
#include <vector>

class BaseAct;
class IFighter;
class ReadBuffer;

class FightLayer : public BaseLayer {
public:
    // Button tags.
    static constexpr int kSkipTag = 3;
    static constexpr int kSpeedTag = 4;
    // The z order at which fight and settlement lie over the requesting screen.
    static constexpr int kOverlayZOrder = 60000;

    // Switches to the fight music; the scene itself is built by startFight.
    static FightLayer* create();
    bool init() override;
    // Logs "end fight", switches the music back, and lets go of every action and both fighters.
    ~FightLayer() override;

    // Builds the scene from GameData's last fight and starts the replay 0.5 s later (the text is
    // not used; callers pass "0").
    void startFight(std::string text);
    // Builds background, head panels, the buttons and the fighters (the text is not used).
    void loadGameResource(std::string text);
    // A head panel at `point`: frame, head picture, name and level (mirrored when `flipped`);
    // returns the frame sprite (null when its picture is missing; the rest is drawn anyway).
    stage::Node* getHeadSprite(stage::Vec2 point, const std::string& name, int level, int head, bool flipped);
    // Makes both fighters and one action per message of GameData's last fight (the buffer is not used).
    void loadFightData(ReadBuffer* buffer);
    // The fighter with this key (0 left, 1 right), or null.
    IFighter* getFightSoldier(int id);
    // Hands the next step (the run of actions with the same step number) to the fighters.
    void nextSoldiersAction(std::vector<stage::RefPtr<BaseAct>>* actions);
    // The per-frame update: steps the busy fighters, starts the next step when both are idle.
    void update(float dt) override;
    // 0.5 s after the start: the per-frame update begins.
    void startFightTimer(float dt);
    // 1.0 s after the last step: the settlement (for the sources that have one), then removal.
    void endFightTimer(float dt);
    // The skip (tag 3) and speed (tag 4) buttons.
    void menuCloseCallback(stage::Ref* sender);
    // Lets go of every action and both fighters (impact timers first).
    void releaseFightData();

    // The sheets ("path" without ".plist" / ".png") that the fighters may show in a fight of
    // these messages: those of empty hands, of every weapon taken in hand and of every skill.
    static std::vector<std::string> sheetsOfFight(const std::vector<VideoInfo>& messages);
    // Has this fight's sheets loaded over the wait before the first step, a few at a time: their
    // frame lists read and their pictures decoded off the main thread as the uploads in draw()
    // (a part a frame) make room.
    void preloadSheets();
    // Makes every sheet resident: the frame lists not yet read are read, and what is still to be
    // decoded is finished on the spot (called when the first step is due, so the fight never
    // waits for a picture in mid-play).
    void finishPreload();
    // Uploads a part of the fight's pictures that have arrived to the renderer per frame.
    void draw(stage::Renderer& renderer, const stage::DrawContext& context) override;
    // Draws nothing in the frame that built the scene (the pictures that have arrived are
    // uploaded all the same); the scene shows from the next frame on.
    void visit(stage::Renderer& renderer, const stage::DrawContext& parent) override;
    // From the first frame it is drawn in, while its background lies opaque over the whole
    // screen: the screen beneath is not drawn under it (its drawing would be painted over).
    bool coversScreen() const override;

    // True for the fight sources whose end opens the settlement.
    static bool hasSettlement(FightSource source);

    // ---- Inspection ----------------------------------------------------------------------------
    const std::vector<stage::RefPtr<BaseAct>>& getActions() const { return actions; }
    int getNextIndex() const { return nextIndex; }
    bool isEnded() const { return ended; }
    const std::vector<std::string>& getPreloadedSheets() const { return preloadedSheets; }
    stage::Sprite* getSpeedSprite() const { return speedSprite.get(); }

private:
    // The end: the settlement on the parent for the sources that have one, then this layer goes.
    void finishFight();
    void addButtons();

    std::map<int, stage::RefPtr<IFighter>> fighters;
    std::vector<stage::RefPtr<BaseAct>> actions;
    int nextIndex = 0;
    bool ended = false;
    bool finishing = false;
    stage::RefPtr<stage::Sprite> speedSprite;
    stage::WeakRef<stage::Sprite> backgroundPicture;
    std::vector<std::string> preloadedSheets;
    std::vector<std::string> sheetsToAsk; // preloadedSheets, the largest picture first
    // Hands the next sheets to the loader while few are waiting for their upload.
    void askForMorePictures();
    // Loads the frame list of the next sheet of the fight and hands its picture to the loader;
    // false when every sheet was asked for.
    bool askForNextSheet();
    // Uploads what the renderer takes this frame of the pictures that have arrived, in order.
    void uploadArrivedPictures(stage::Renderer& renderer);

    unsigned long firstDrawnFrame = 0;                   // the director's frame count from which it is drawn
    size_t sheetsAsked = 0;                              // of sheetsToAsk, in order
    std::vector<stage::RefPtr<stage::Texture>> toUpload; // decoded or on the way, not yet uploaded
};
