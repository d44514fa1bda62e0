// The first screen: the start picture fades in while the account server is asked whether the
// installed version is current; the login screen follows once both have let the game go on.
#pragma once
#include "shell/layers/BaseLayer.h"

class RecvPackage;

class KavLogoLayer : public BaseLayer {
public:
    // Seconds the start picture takes to fade in.
    static constexpr float kFadeSeconds = 2.0f;
    // The update check and its answer on the account server.
    static constexpr short kCheckUpdateCommand = 11;
    static constexpr short kCheckUpdateAnswer = 12;

    static KavLogoLayer* create();
    // Points the transport at the account server from the host and starts the per-frame check.
    bool init() override;
    // Lays out the picture, shows the waiting overlay and sends the update check.
    void onEnter() override;
    // Once the picture has faded in and the update check let the game go on: the login screen.
    void update(float dt) override;

    // The fade-in has ended.
    virtual void KavLogoActionCallback(stage::Node* node);
    // The start picture, transparent, fading in over kFadeSeconds.
    virtual void loadGameResource();

    // Toast 289, then command 11 with the host's channel identifier.
    void sendCheckUpdateReq();
    // Answer 12: the download offer when the server knows a newer version, else the way on.
    void httpResponseCallback(int code, RecvPackage* package);

    bool logoFinished() const { return m_logoFinished; }

private:
    bool m_logoFinished = false;
    bool m_leaving = false;
};
