// The notice screen, pushed over the hub with the server's news: the text in a scrolling frame,
// and the daily reward's popup with its table of gifts and the button that claims today's gift.
// Leaving it returns to the hub beneath.
#pragma once
#include <string>

#include "shell/layers/BaseLayer.h"
#include "stage/ui/TableView.h"

class RecvPackage;

namespace stage {
class Label;
}

class NoticeLayer : public BaseLayer, public stage::TableViewDataSource, public stage::TableViewDelegate {
public:
    // Button tags.
    static constexpr int kBackTag = 0;
    static constexpr int kRewardTag = 1;
    static constexpr int kClaimTag = 2;
    // Child tag of the daily reward's popup.
    static constexpr int kPopupTag = 1100;
    // The notice frame's size (points).
    static constexpr float kViewWidth = 365;
    static constexpr float kViewHeight = 624;
    // The daily reward's command and answer.
    static constexpr short kDailyRewardCommand = 35;
    static constexpr short kDailyRewardAnswer = 1035;

    static NoticeLayer* create();
    // Builds the screen the first time it enters the stage.
    void onEnter() override;
    // Back to the hub: the scene is popped.
    void onBackKey() override;

    // Stores the notice text (before the screen enters the stage).
    void setNoticeInf(const std::string& text) { m_notice = text; }
    // A copy of the notice text.
    std::string getNoticeInf() const { return m_notice; }

    // Tag 0: back; tag 1: the daily reward's popup; tag 2 (in the popup): claim today's gift.
    virtual void backMenu(stage::Ref* sender);
    // The daily reward's popup.
    virtual void printfJiangliInf();
    // The background, the frame, the buttons and the notice.
    virtual void loadGameResource();
    // Command 35.
    void SendMRLJReq();
    // Answer 1035: its text in a message box, whatever the status.
    void httpResponseCallback(int code, RecvPackage* package);

    unsigned cellCount(stage::TableView* table) override;
    stage::Size cellSizeAt(stage::TableView* table, unsigned idx) override;
    stage::TableViewCell* cellAt(stage::TableView* table, unsigned idx) override;

    stage::TableView* table() const { return m_table; }
    stage::Label* noticeLabel() const { return m_label; }

private:
    stage::Size m_size;
    std::string m_notice;
    stage::Label* m_label = nullptr;
    stage::TableView* m_table = nullptr;
};
