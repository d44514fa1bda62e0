// Joins the account to the chosen game server: asks whether the account has a character there
// (then the hub follows at once); otherwise the character form: two portraits for the sex, a name
// box with a dice button for a proposed name, and OK to create the character.
#pragma once
#include <string>

#include "shell/layers/BaseLayer.h"
#include "stage/ui/EditBox.h"

class RecvPackage;
class SendPackage;

namespace stage {
class Sprite;
}

class UserRegisterLayer : public BaseLayer, public stage::EditBoxDelegate {
public:
    // Tags of the form's buttons; the portrait boxes carry the sex they choose.
    static constexpr int kDiceTag = 5;
    static constexpr int kOkTag = 6;
    static constexpr int kLeftBoxTag = 1;
    static constexpr int kRightBoxTag = 2;
    // Commands on the game server and their answers.
    static constexpr short kVerifyCommand = 120;
    static constexpr short kCreateRoleCommand = 121;
    static constexpr short kNickNameCommand = 122;
    static constexpr short kVerifyAnswer = 1120;
    static constexpr short kCreateRoleAnswer = 1121;
    static constexpr short kNickNameAnswer = 1122;
    // Store keys written when a character is created.
    static constexpr const char* kNickNameKey = "userNickName";
    static constexpr const char* kSexKey = "userSex";
    static constexpr const char* kNewbieKey = "isNewbie";

    static UserRegisterLayer* create();
    // Points the transport at the chosen game server; the sex starts as 1.
    bool init() override;
    // Asks the game server about the account (the form waits for the answer).
    void onEnter() override;

    // The error boxes' OK: back to the login screen.
    virtual void ReLoginMenu(stage::Ref* sender);
    // The four notifications of the name box do nothing.
    void editingDidBegin(stage::EditBox* box) override;
    void editingDidEnd(stage::EditBox* box) override;
    void textChanged(stage::EditBox* box, const std::string& text) override;
    void returned(stage::EditBox* box) override;
    // Replaces everything on the screen with the character form.
    virtual void loadGameResource();

    // Command 120: does the account have a character here.
    void sendVerifyReq();
    // Command 122: a proposed name.
    void sendNickNameReq();
    // Command 121: create the character with the box's name and the chosen sex.
    void sendCrtroleReq();
    // Tag 5 dice, tag 6 OK, a portrait box: the tick moves there and the sex follows.
    void menubreakCallback(stage::Ref* sender);
    // Answers 1120, 1121 and 1122.
    void httpResponseCallback(int code, RecvPackage* package);

    // 1 for the left portrait, 2 for the right.
    int chosenSex() const { return m_sex; }
    // The name box and the tick (null until the form is built).
    stage::EditBox* nameBox() const { return m_nameBox; }
    stage::Sprite* tick() const { return m_tick; }

private:
    void onVerifyAnswer(RecvPackage* package);
    void onCreateRoleAnswer(RecvPackage* package);
    void onNickNameAnswer(RecvPackage* package);
    // A box whose OK leads back to the login screen (statuses 1 to 3).
    void showReLoginBox(short status);
    // Sends `package` to the game server with this screen as the callback.
    void send(SendPackage* package);

    stage::EditBox* m_nameBox = nullptr;
    stage::Sprite* m_tick = nullptr;
    int m_sex = 1;
};
