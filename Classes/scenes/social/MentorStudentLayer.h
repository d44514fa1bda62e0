// The mentor and students screen: the player's mentor in the first slot and up to three students
// below (command 18). The mentor is left by a fight (113); a student is expelled after a question
// (4); the experience the students earned is collected (5).
#pragma once
#include <string>
#include <vector>

#include "scenes/character/UserInf.h"
#include "shell/layers/BaseLayer.h"

class RecvPackage;
class ReadBuffer;

// Reads answer 1018's body after its status: the mentor slot (only the id, "0", when there is no
// mentor) and the students. The caller checks the buffer's failed state before using them.
std::vector<UserInf> ReadMentorStudents(ReadBuffer& in);

class MentorStudentLayer : public BaseLayer {
public:
    // Buttons (MentorStudentLayerMenu).
    static constexpr int kBackTag = 0;
    static constexpr int kLeaveTag = 1;
    static constexpr int kExpelTag = 2;
    static constexpr int kCollectTag = 3;
    // Children.
    static constexpr int kSlotsTag = 1100;   // the slots' values
    static constexpr int kActionsTag = 1101; // the action buttons
    static constexpr int kRingTag = 1102;
    static constexpr int kSlots = 4;
    // Commands.
    static constexpr short kListCommand = 18;
    static constexpr short kExpelCommand = 4;
    static constexpr short kCollectCommand = 5;
    static constexpr short kLeaveCommand = 113;

    static MentorStudentLayer* create();
    bool init() override;
    ~MentorStudentLayer() override;
    // The first time on the stage: builds the screen and asks for the list.
    void onEnter() override;
    void onBackKey() override;

    void MentorStudentLayerMenu(stage::Ref* sender);
    // A head slot (tag 0 .. 3) touched.
    void headSelectMenu(stage::Ref* sender);
    // The expel question's OK.
    void zusmMenu(stage::Ref* sender);
    void printfMenStuInf();
    void delMenStuInf();
    void loadGameResource();

    void sendMentorStudentReq();
    void sendZCSMReq(const std::string& studentId, int index);
    void sendBPSMReq(const std::string& mentorId);
    void sendLQJYReq();
    // Answers 1018, 1004, 1005 and 1113.
    void httpResponseCallback(int code, RecvPackage* package);

    // ---- Inspection ----------------------------------------------------------------------------
    const std::vector<UserInf>& members() const { return m_list; }
    int selectedSlot() const { return m_slot; }
    stage::Node* actions() const { return getChildByTag(kActionsTag); }
    // Where slot `slot`'s head sits.
    static stage::Vec2 slotPosition(int slot);

private:
    bool slotHolds(int slot) const;
    void addAction(const char* frame, const char* caption, stage::Vec2 at, int tag);
    void refresh();

    std::vector<UserInf> m_list;
    int m_slot = 0;
    int m_student = -1; // the selected student's slot
    bool m_built = false;
};
