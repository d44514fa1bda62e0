// The add-friend popup: an invisible layer that asks the game server to make one player the
// player's friend (command 46) and shows the outcome in its own message box. Any screen that lets
// the player befriend someone adds one over itself:
//
//     if (AddFriend* popup = AddFriend::create(userId)) addChild(popup, 1);
//
// The request goes out as the popup enters the stage; touches pass through it and the Back key
// does nothing on it. The popup stays until its parent goes.
#pragma once
#include <string>

#include "shell/layers/BaseLayer.h"

class RecvPackage;

class AddFriend : public BaseLayer {
public:
    static constexpr short kAddFriendCommand = 46;

    // The player to be added; set by the caller before create(), emptied when a popup goes.
    static std::string otherUserID;

    // A popup for the player in otherUserID.
    static AddFriend* create();
    // Sets otherUserID to `otherUserId`, then create().
    static AddFriend* create(const std::string& otherUserId);
    bool init() override;
    ~AddFriend() override;

    // The first time on the stage: refuses the player's own id (text 263), else sends command 46.
    void onEnter() override;
    // Not claimed: the screen underneath keeps its touches.
    bool onTouchBegan(stage::Touch* touch) override;
    // Nothing.
    void onBackKey() override;

    // Waiting overlay is shown by the caller; command 46 to the game server with the other id.
    void sendAddFriendReq(const std::string& ownId, const std::string& otherId);
    // Answer 1046: result byte nonzero -> text 261, zero -> the server's reason.
    void httpResponseCallback(int code, RecvPackage* package);

    // The user id this popup asked for (copied when it entered the stage).
    const std::string& askedUserId() const { return m_asked; }

private:
    std::string m_asked;
    bool m_entered = false;
};
