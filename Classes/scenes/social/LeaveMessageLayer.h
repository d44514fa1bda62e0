// The message form, laid over the screen that opens it. Mode 1 (the default) writes a message of
// at most 30 characters to the player in otherUserID (command 60); mode 2 sends the game's
// operators a suggestion of 20 to 100 characters (command 34). Characters are counted as whole
// UTF-8 characters; no two spaces follow each other. The form keeps every touch that begins on it.
#pragma once
#include <string>

#include "shell/layers/BaseLayer.h"
#include "stage/ui/TextField.h"

class RecvPackage;

class LeaveMessageLayer : public BaseLayer, public stage::TextFieldDelegate {
public:
    static constexpr int kModeMessage = 1;
    static constexpr int kModeSuggestion = 2;
    // Buttons.
    static constexpr int kBackTag = 0;
    static constexpr int kSendMessageTag = 1;
    static constexpr int kSendSuggestionTag = 2;
    // The form's own widgets (removed and built again after each answer).
    static constexpr int kWidgetTag = 777;
    static constexpr int kFieldTag = 778;
    // Commands.
    static constexpr short kMessageCommand = 60;
    static constexpr short kSuggestionCommand = 34;
    static constexpr int kMaxMessageCharacters = 30;
    static constexpr int kMinSuggestionCharacters = 20;
    static constexpr int kMaxSuggestionCharacters = 100;

    // The player written to in mode 1.
    static std::string otherUserID;
    // The mode of the next form; every form's destructor sets it back to 1.
    static int lmfasong_Tag;

    static LeaveMessageLayer* create();
    bool init() override;
    ~LeaveMessageLayer() override;
    // The first time on the stage: the mode is taken and the form built.
    void onEnter() override;
    // The form removes itself.
    void onBackKey() override;
    // Every touch that begins on the form is kept; where it ends opens or closes the keyboard.
    bool onTouchBegan(stage::Touch* touch) override;
    void onTouchEnded(stage::Touch* touch) override;

    // Tag 0 back, 1 send the message, 2 send the suggestion.
    void leaveMessageLayerMenu(stage::Ref* sender);
    // Opens (true) or closes (false) the keyboard on the text field.
    void onClickTrackNode(bool open);
    // The typing rules: a newline ends editing, no space after a space, no character past the maximum.
    bool textFieldShouldInsert(stage::TextField* field, const std::string& text) override;
    bool textFieldShouldDelete(stage::TextField* field, const std::string& removed) override;
    // Title, buttons, captions and an empty text field for the mode; the overlays of the screen
    // base (waiting, message box, notice) stay.
    void loadGameResource();

    void sendMessageReq(const std::string& targetId, const std::string& text);
    void sendSuggestReq(const std::string& text);
    // Answers 1060 and 1034.
    void httpResponseCallback(int code, RecvPackage* package);

    // ---- Inspection ----------------------------------------------------------------------------
    int mode() const { return m_mode; }
    int maxCharacters() const { return m_mode == kModeSuggestion ? kMaxSuggestionCharacters : kMaxMessageCharacters; }
    stage::TextField* textField() const;

private:
    void removeWidgets();
    void close();

    int m_mode = kModeMessage;
    std::string m_target;   // otherUserID when the form opened
    std::string m_lastChar; // the last character typed, for the double-space rule
    bool m_built = false;
    bool m_closing = false;
};
