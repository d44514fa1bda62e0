// The base of every screen: the modal message box (one or two buttons with call-backs), the waiting
// overlay with its timeout while a request is outstanding, the timeout notice, touch and Back-key
// registration, and the reload of the text table. Child tags 20000, 40000 and 50000 are its own.
#pragma once
#include <cstdint>
#include <string>

#include "stage/base/Ref.h"
#include "stage/node/Scene.h"

// The buttons of a message box.
enum MessageBoxType : int32_t {
    kMessageBoxFail = 0,    // one button "btn_msgfail.png"; it confirms
    kMessageBoxSuccess = 1, // one button "btn_msgsuccess.png"; it confirms
    kMessageBoxChoice = 2,  // Cancel "btn_msgfail.png" on the left, OK "btn_msgsuccess.png" on the right
    // any other value: no button; the box stays until hideMessage()
};

// A sound for a message box (none is defined; the hook plays nothing).
enum MessageBoxSound : int32_t {};

class BaseLayer : public stage::Layer {
public:
    // Tags and z orders of the overlays a screen shows.
    static constexpr int kWaitingTag = 20000;
    static constexpr int kMessageBoxTag = 40000;
    static constexpr int kTimeoutNoticeTag = 50000;
    static constexpr int kOverlayZ = 10000;
    static constexpr int kTimeoutNoticeZ = 10001;
    // Seconds screens wait for an answer.
    static constexpr float kRequestTimeout = 20.0f;

    // A plain screen (null when its creation fails).
    static BaseLayer* create();
    // Loads text table 0, clears the stored targets, enables touches (priority -128, swallowed) and
    // the Back key.
    bool init() override;
    // Tells the transport, the error handler and the location round trip to forget this screen.
    ~BaseLayer() override;

    // Not claimed; screens override.
    bool onTouchBegan(stage::Touch* touch) override;
    // Logs "back handle by Base Layer"; screens override. Reaches the screen under its overlays too.
    void onBackKey() override;

    // Shows the modal box with `text` (may be null: empty) and the buttons of `type`, replacing a
    // box already shown. OK calls `ok` on `target`, Cancel calls `cancel`, each with this screen as
    // sender (target held weakly; any of the three may be null).
    virtual void showMessage(const char* text, MessageBoxType type, stage::Ref* target, stage::MenuHandler ok,
                             stage::MenuHandler cancel);
    // Removes the box, if any.
    virtual void hideMessage();
    // Shows the waiting overlay and (re)starts its timer of `timeout` seconds; on timeout `onTimeout`
    // is called on `target` (held weakly) with this screen as sender, or the timeout notice shows
    // when no handler was given.
    virtual void showWaiting(float timeout, stage::Ref* target, stage::MenuHandler onTimeout);
    // Stops the timer and removes the overlay, if any.
    virtual void hideWaiting();
    // The waiting timer fired (dt in seconds).
    virtual void waitingTimeoutTimer(float dt);
    // Shows the timeout notice with `text` and one button that removes it.
    virtual void showTimeoutTimer2Login(std::string text);
    // The notice's button: removes the notice; the player stays on this screen.
    virtual void extLoginCallback(stage::Ref* sender);
    // Hook: nothing here.
    virtual void showExitGame(std::string text);
    // Hook: nothing here.
    virtual void exitGameCallback(stage::Ref* sender);
    // The box's OK: hides the box, then calls the stored OK handler on its target.
    virtual void onMessageBoxOkClick(stage::Ref* sender);
    // The box's Cancel: hides the box, then calls the stored Cancel handler on its target.
    virtual void onMessageBoxCancelClick(stage::Ref* sender);
    // Hook: plays nothing.
    virtual void playMessageBoxSound(MessageBoxSound sound);

protected:
    stage::WeakRef<stage::Ref> m_messageTarget;
    stage::MenuHandler m_messageOk = nullptr;
    stage::MenuHandler m_messageCancel = nullptr;
    stage::WeakRef<stage::Ref> m_waitTarget;
    stage::MenuHandler m_waitTimeout = nullptr;
};
