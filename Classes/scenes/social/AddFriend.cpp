// The add-friend popup: command 46 and its answer.
#include "scenes/social/AddFriend.h"

#include "data/UserInfo.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/RequestPackage.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"

namespace {

// The answer's number is the command's plus a fixed offset, here 1046 for 46.
constexpr short kAddFriendAnswer = AddFriend::kAddFriendCommand + kGameAnswerOffset;
constexpr int kRequestSentText = 261;
constexpr int kSelfText = 263;

} // namespace

// Shared by all popups, so it only carries the id as far as onEnter, which copies it into m_asked.
std::string AddFriend::otherUserID;

AddFriend* AddFriend::create() { return stage::createObject<AddFriend>(); }

// The id is read when the popup enters the stage, not here, so add the popup to its parent before
// creating one for another player.
AddFriend* AddFriend::create(const std::string& otherUserId) {
    otherUserID = otherUserId;
    return create();
}

bool AddFriend::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("all init finish, start addFriend");
    return true;
}

AddFriend::~AddFriend() {
    otherUserID.clear();
    App::appLog("end addFriend");
}

void AddFriend::onEnter() {
    BaseLayer::onEnter();
    // Entering the stage again must not send the request a second time.
    if (m_entered) return;
    m_entered = true;
    // A copy: another popup made later must not change whom this one asked for.
    m_asked = otherUserID;
    // The player's own id gets a message at once, with no request and no waiting overlay.
    if (m_asked == UserInfo::qelId) {
        showMessage(LoadText(kSelfText).c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        return;
    }
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendAddFriendReq(UserInfo::qelId, m_asked);
}

bool AddFriend::onTouchBegan(stage::Touch*) { return false; }

void AddFriend::onBackKey() {}

void AddFriend::sendAddFriendReq(const std::string& ownId, const std::string& otherId) {
    // The size counts the same three strings, in the order they are written below: own id, token,
    // other id.
    auto* package = NewRequest(kAddFriendCommand,
                               StringFieldBytes(ownId) + StringFieldBytes(UserInfo::token) + StringFieldBytes(otherId));
    WriteBuffer* out = package->GetBuffer();
    out->Write(ownId.c_str());
    out->Write(UserInfo::token.c_str());
    out->Write(otherId.c_str());
    Singleton<HttpConnect>::getInstance()->send(package, this, httpResponseHandler(&AddFriend::httpResponseCallback));
}

void AddFriend::httpResponseCallback(int code, RecvPackage* package) {
    hideWaiting();
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    // An answer to another command is dropped without a message, after the overlay has gone.
    if (package->GetCommand() != kAddFriendAnswer) return;
    ReadBuffer* in = package->GetBuffer();
    // The status carries nothing here; the result byte says what happened.
    const int result = in->GetChar();
    // The result byte means something only if it was really there, so this check precedes its use.
    if (AnswerCutShort(package, this)) return;
    if (result != 0) {
        showMessage(LoadText(kRequestSentText).c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        return;
    }
    // The reason is read only after a zero result, and being a further read it needs its own check
    // before it is shown.
    const std::string why = in->GetString();
    if (AnswerCutShort(package, this)) return;
    showMessage(why.c_str(), kMessageBoxFail, nullptr, nullptr, nullptr);
}
