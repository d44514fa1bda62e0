// The result screen at the end of a fight whose source has one: win or loss, the result text, and
// the buttons to claim the reward, fight the same opponent again, add him as a friend, look at his
// role, or go back. It lies over the requesting screen (z 60000) and uncovers it when it closes.
#pragma once
#include "data/FightData.h"
#include "shell/layers/BaseLayer.h"
#include "stage/sprite/Sprite.h"

class RecvPackage;

class FightSettlementLayer : public BaseLayer {
public:
    // Button tags.
    static constexpr int kClaimTag = 49;
    static constexpr int kFightAgainTag = 50;
    static constexpr int kAddFriendTag = 51;
    static constexpr int kRoleTag = 52;
    static constexpr int kCloseTag = 53;
    // Commands.
    static constexpr short kClaimCommand = 48;
    static constexpr short kAddFriendCommand = 46;

    static FightSettlementLayer* create();
    bool init() override;
    // Builds the content the first time it enters the stage.
    void onEnter() override;
    // Uploads a part of the hub's sheets the fight let go each frame (see FightPictures.h).
    void draw(stage::Renderer& renderer, const stage::DrawContext& context) override;
    // While its parchment lies opaque over the whole screen: the screen beneath is not drawn
    // under it (its drawing would be painted over).
    bool coversScreen() const override;

    // The screen's content, from GameData's last fight.
    void loadGameResource();
    // The tagged buttons (49 claim, 50 again, 51 friend, 52 role, 53 close).
    void menuMenuLayerCallback(stage::Ref* sender);
    // The back button: closes.
    void menubreakCallback(stage::Ref* sender);
    // Answers 1048 (claim) and 1046 (add friend).
    void httpResponseCallback(int code, RecvPackage* package);
    // OK of the reward message: the guide's next layers if due, then close.
    void menuRemoveLayer(stage::Ref* sender);
    // Closes; a chat fight closed for good points the transport back at the chat server.
    void thisRemoveFromParentAndCleanup(bool fightAgain);

private:
    void sendClaimReq();
    void sendAddFriendReq();
    void addResultText();
    void addButtons();
    void addLevelUpAnimation();

    bool m_built = false;
    bool m_closing = false;
    stage::WeakRef<stage::Sprite> m_parchment;
};
