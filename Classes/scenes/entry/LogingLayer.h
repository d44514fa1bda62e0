// The account screen: log in with a user name and password, or ask the account server for a quick
// registration. Both answers carry the session and the server list; the credentials are remembered
// on the device (the password only sealed) and the server list follows. Every error box ends here.
#pragma once
#include <string>

#include "shell/layers/BaseLayer.h"
#include "stage/ui/EditBox.h"

class RecvPackage;

class LogingLayer : public BaseLayer, public stage::EditBoxDelegate {
public:
    // Child tags of the two boxes and the two buttons.
    static constexpr int kNameBoxTag = 50;
    static constexpr int kPasswordBoxTag = 51;
    static constexpr int kLoginButtonTag = 45;
    static constexpr int kRegisterButtonTag = 55;
    // Commands on the account server and their answers.
    static constexpr short kQuickRegisterCommand = 1;
    static constexpr short kQuickRegisterAnswer = 2;
    static constexpr short kLoginCommand = 3;
    static constexpr short kLoginAnswer = 4;
    // The store key of the remembered user name.
    static constexpr const char* kUserNameKey = "username";

    static LogingLayer* create();
    // Points the transport at the account server, starts the music, takes the host's channel.
    bool init() override;
    // Points the transport at the account server again (a screen released after this one was made
    // may have moved it) and lays out the form.
    void onEnter() override;

    // A box's hint text is cleared when editing of it begins; the other three do nothing.
    void editingDidBegin(stage::EditBox* box) override;
    void editingDidEnd(stage::EditBox* box) override;
    void textChanged(stage::EditBox* box, const std::string& text) override;
    void returned(stage::EditBox* box) override;

    // Tag 45: log in (command 3); tag 55: quick registration (command 1); others nothing.
    virtual void KavLogoMenuCallback(stage::Ref* sender);
    // Background, input frame, the two buttons and the two boxes with the remembered credentials.
    virtual void loadGameResource();

    // Command 3 with the texts of the two boxes.
    void sendLoginReq();
    // Command 1 with the channel identifier.
    void sendQuickRegisterReq();
    // Answers 2 and 4: the server list on success, a toast for a known failure.
    void httpResponseCallback(int code, RecvPackage* package);

    stage::EditBox* nameBox() const { return m_nameBox; }
    stage::EditBox* passwordBox() const { return m_passwordBox; }

private:
    void onQuickRegisterAnswer(RecvPackage* package);
    void onLoginAnswer(RecvPackage* package);
    // Stores the user name, and the password sealed.
    void remember(const std::string& userName, const std::string& password);
    stage::EditBox* makeBox(float y, int tag);

    stage::EditBox* m_nameBox = nullptr;
    stage::EditBox* m_passwordBox = nullptr;
    std::string m_channelId;
};
