// The faction entry: asks the server for the player's own faction (command 25 with 0). A member
// goes straight on to the hall, as its leader or as a member; a player without a faction sees the
// introduction with its two buttons, found a faction and join one.
#pragma once
#include "shell/layers/BaseLayer.h"

class RecvPackage;

class FactionLoginLayer : public BaseLayer {
public:
    static constexpr int kCreateTag = 50;
    static constexpr int kJoinTag = 51;
    static constexpr short kInfoCommand = 25;

    static FactionLoginLayer* create();
    bool init() override;
    ~FactionLoginLayer() override;
    // The first time on the stage: the background and back button, the waiting overlay and 25.
    void onEnter() override;

    // Back: the main hub.
    virtual void menubreakCallback(stage::Ref* sender);
    // 50 the founding form, 51 the faction list.
    virtual void menuCallback(stage::Ref* sender);
    // The introduction (only for a player without a faction).
    virtual void loadGameResource();

    void sendFactionReq();
    // Answer 1025.
    void httpResponseCallback(int code, RecvPackage* package);

    bool showsIntroduction() const { return m_introduction; }

private:
    void buildFrame();
    bool m_built = false;
    bool m_introduction = false;
};
