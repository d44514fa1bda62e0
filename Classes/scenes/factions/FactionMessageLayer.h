// The hall of one faction: badge, level, name, leader, number, power, members, notice and the five
// faction skills, with what the viewer may do there. One screen serves four viewers: the leader
// (his menu), a member (his menu), an outsider from the list or a search (ask to join; back to the
// list), and an outsider from the rankings, for whom the hall is an overlay that back removes.
#pragma once
#include <string>

#include "shell/layers/BaseLayer.h"

class RecvPackage;
class MaskLayer;

enum playerType {
    kFactionLeader = 0,
    kFactionMember = 1,
    kFactionVisitor = 2,
    kFactionRankingVisitor = 3,
};

// What answer 1025 says of a faction.
struct FactionHallInfo {
    int factionId = 0;
    std::string name;
    std::string leaderId;
    std::string leaderName;
    int level = 0;
    int skillCount = 0;
    std::string notice;
    int statValue = 0;
    int memberCount = 0;
    int memberMax = 0;
};

class FactionMessageLayer : public BaseLayer {
public:
    // Bottom-left buttons.
    static constexpr int kLeaderMenuTag = 15;
    static constexpr int kMemberMenuTag = 16;
    static constexpr int kJoinTag = 17;
    // Pop-up items.
    static constexpr int kMembersTag = 20;
    static constexpr int kBossTag = 21;
    static constexpr int kNoticeTag = 22;
    static constexpr int kApplicationsTag = 23;
    static constexpr int kDismissTag = 24;
    static constexpr int kQuitTag = 25;
    // Skill slots (80 + i), their selection frames (90 + i), and the screen's own children.
    static constexpr int kSkillTag = 80;
    static constexpr int kSkillFrameTag = 90;
    static constexpr int kSkillSlots = 5;
    static constexpr int kFirstFactionSkill = 24;
    static constexpr int kPopupTag = 10003;
    static constexpr int kDescriptionTag = 10004;
    static constexpr int kNumberTag = 10005;
    // Commands.
    static constexpr short kInfoCommand = 25;
    static constexpr short kJoinCommand = 22;
    static constexpr short kQuitCommand = 26;
    static constexpr short kDismissCommand = 181;

    static FactionMessageLayer* create();
    bool init() override;
    ~FactionMessageLayer() override;
    // Which faction, and who looks at it; set before the hall is shown.
    void setFactionID(int factionId, playerType viewer);
    // The first time on the stage: drawn empty, then the waiting overlay and 25.
    void onEnter() override;

    // Back, by viewer: the hub, the faction list, or (from the rankings) the overlay goes.
    virtual void menubreakCallback(stage::Ref* sender);
    // 15 the leader's menu, 16 the member's menu.
    virtual void menuCallback(stage::Ref* sender);
    // A pop-up item: the pop-up closes, then the item acts.
    virtual void menuMenuLayerCallback(stage::Ref* sender);
    // Removes everything and draws the hall from what is known.
    virtual void loadGameResource();

    // 80 + i: slot i is selected and described.
    void menuSelectCallback(stage::Ref* sender);
    // Ask to join (22), sent at once.
    void menuJoinBangCallback(stage::Ref* sender);
    // The OK of the quit confirmation (26) and of the dismiss confirmation (181).
    void msgTuiChuBangCallback(stage::Ref* sender);
    void msgJieShangBangCallback(stage::Ref* sender);

    // Command 25 with the faction's number.
    void sendCreateFactionReq();
    // Answers 1025, 1022, 1026 and 1181.
    void httpResponseCallback(int code, RecvPackage* package);

    // The faction number as shown: 0 for a number below -100.
    static int shownNumber(int factionId);

    int factionId() const { return m_factionId; }
    playerType viewer() const { return m_viewer; }
    int selectedSkill() const { return m_selectedSkill; }
    const FactionHallInfo& info() const { return m_info; }
    bool hasInfo() const { return m_hasInfo; }
    stage::Node* popup() const { return getChildByTag(kPopupTag); }

private:
    void openMenu(bool leader);
    void closeMenu();
    void describeSkill();
    void sendSimple(short command, bool withId);

    int m_factionId = 0;
    playerType m_viewer = kFactionVisitor;
    int m_selectedSkill = 0;
    FactionHallInfo m_info;
    bool m_hasInfo = false;
    bool m_built = false;
};
