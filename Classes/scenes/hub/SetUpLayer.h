// The settings screen: the music switch, and the account form with which a player whose account
// has no password of his own chooses a user name and a password, and later changes the password.
// While it exists requests go to the account server; when it goes they go to the game server again.
#pragma once
#include <string>

#include "shell/layers/BaseLayer.h"
#include "stage/ui/EditBox.h"

class RecvPackage;

namespace stage {
class Label;
class Sprite;
} // namespace stage

class SetUpLayer : public BaseLayer, public stage::EditBoxDelegate {
public:
    // Button tags.
    static constexpr int kBackTag = 0;
    static constexpr int kMusicTag = 1;
    static constexpr int kSendTag = 2;
    // Account server commands and their answers.
    static constexpr short kSetAccountCommand = 5;
    static constexpr short kSetAccountAnswer = 6;
    static constexpr short kChangePasswordCommand = 9;
    static constexpr short kChangePasswordAnswer = 10;
    // The store key of the remembered user name (the password has its own, sealed).
    static constexpr const char* kUserNameKey = "username";

    static SetUpLayer* create();
    // Points the transport at the account server.
    bool init() override;
    // Points the transport at the game server again.
    ~SetUpLayer() override;
    // Builds the screen the first time it enters the stage.
    void onEnter() override;
    // Does nothing on this screen.
    void onBackKey() override;

    // Tag 0: back to a new hub; tag 1: the music switch; tag 2: sends the account form.
    virtual void SetUpLayerMenu(stage::Ref* sender);
    // OK of the success message: the screen is built again in the shape the account now has.
    virtual void SetUpOKMenu(stage::Ref* sender);
    // The background, the buttons, the music switch and the account form.
    virtual void loadGameResource();

    // Command 5 with the two boxes' texts.
    void sendUserInfReq();
    // Command 9 with the stored password and the password box's text.
    void sendPassWordReq();
    // Answers 6 and 10.
    void httpResponseCallback(int code, RecvPackage* package);

    stage::EditBox* userNameBox() const { return m_userNameBox; }
    stage::EditBox* passwordBox() const { return m_passwordBox; }
    stage::Sprite* checkMark() const { return m_checkMark; }

    // The password box: emptied when the player starts typing in it, showing the remembered
    // password again when he leaves it without typing.
    void editingDidBegin(stage::EditBox* box) override;
    void editingDidEnd(stage::EditBox* box) override;
    void textChanged(stage::EditBox* box, const std::string& text) override;

    // What the password box stands for: the typed text, or the remembered password while the
    // player has typed nothing in it.
    std::string passwordToSend() const;

private:
    // The character the password box shows for each character of the remembered password.
    static constexpr char kStandInCharacter = '*';

    void onAccountAnswer(RecvPackage* package, bool firstPassword);
    void showRememberedPassword();
    stage::EditBox* makeBox(stage::Vec2 at, int tag);

    stage::Size m_size;
    bool m_built = false;
    stage::Sprite* m_checkMark = nullptr;
    stage::EditBox* m_userNameBox = nullptr; // only while the account has no password of its own
    stage::EditBox* m_passwordBox = nullptr;
    bool m_passwordTyped = false; // the player typed in the password box since it was filled
};
