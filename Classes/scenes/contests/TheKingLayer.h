// The hill-king screen: the server's hills with their kings in a scroll view, two to a row;
// touching a hill asks and then challenges its king (command 602); the king collects his hill's
// yield (601) or leaves it (603); the records view lists the player's hill fights (604), each
// replayed when touched (43).
#pragma once
#include <string>
#include <vector>

#include "scenes/contests/KingRecordInf.h"
#include "scenes/contests/TheKingInf.h"
#include "shell/layers/BaseLayer.h"

class RecvPackage;
namespace stage {
class Label;
class ScrollView;
} // namespace stage

class TheKingLayer : public BaseLayer {
public:
    // Button tags (hills take their index as tag).
    static constexpr int kBackTag = 100;
    static constexpr int kRecordsTag = 101;
    static constexpr int kCollectTag = 102;
    static constexpr int kLeaveTag = 103;
    static constexpr int kRecordsBackTag = 104;
    // At most this many hills are drawn, so that no hill takes a button's tag.
    static constexpr int kMaxHills = 100;
    // Commands.
    static constexpr short kHillsCommand = 600;
    static constexpr short kCollectCommand = 601;
    static constexpr short kChallengeCommand = 602;
    static constexpr short kLeaveCommand = 603;
    static constexpr short kRecordsCommand = 604;
    static constexpr short kReplayCommand = 43;

    static TheKingLayer* create();
    // Logs "all init finish,start the king layer.".
    bool init() override;
    ~TheKingLayer() override;
    // The first time on the stage: builds the screen, shows the waiting overlay, asks for the hills.
    void onEnter() override;
    // The Back key does nothing here.
    void onBackKey() override {}

    // Requests.
    virtual void sendInHillReq();
    virtual void sendKingAwardReq(char ownHill);
    virtual void sendToRobReq(char hillId);
    virtual void sendKingOutReq(char ownHill);
    virtual void sendRecordReq();
    virtual void sendRecordDetailReq(const std::string& recordId);
    // Answers 1600 .. 1604 and 1043.
    virtual void httpResponseCallback(int code, RecvPackage* package);
    // The hills of the last answer in the scroll view, and the header with the own hill.
    virtual void printfHillKingInf();
    // OK of a confirmation: leave (after tag 103) or challenge the hill pressed last.
    virtual void MessageOKMenu(stage::Ref* sender);
    // The records view (or text 438 when there are none).
    virtual void printfRecordInf();
    // A record touched: its replay.
    virtual void RecordInfMenu(stage::Ref* sender);
    // The frame, the buttons, the panel, the header and the empty scroll view.
    virtual void loadGameResource();
    // Every button and hill by tag.
    void TheKingLayerMenu(stage::Ref* sender);

    // Where hill `b` of `n` lies in the scroll view's content.
    static stage::Vec2 hillPosition(int b, int n);

    const std::vector<TheKingInf>& hills() const { return m_hills; }
    const std::vector<KingRecordInf>& records() const { return m_records; }
    int pendingTag() const { return m_pendingTag; }
    stage::ScrollView* scrollView() const { return m_scroll; }
    stage::Label* header() const { return m_header; }
    // The player's own hill number, -1 when he holds none (or no hill is known).
    int ownHillId() const { return m_hills.empty() ? -1 : m_hills.back().ownHillId; }

private:
    void showText(int text, MessageBoxType type);
    void refresh();
    void addKingPlate(stage::Node* content, const TheKingInf& hill, stage::Vec2 at);

    std::vector<TheKingInf> m_hills;
    std::vector<KingRecordInf> m_records;
    int m_pendingTag = -1;
    stage::Label* m_header = nullptr;
    stage::ScrollView* m_scroll = nullptr;
    bool m_fightPending = false;
    bool m_built = false;
};
