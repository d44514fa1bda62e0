// The mentor and students screen: the four slots, their actions, and commands 18, 4, 5 and 113.
#include "scenes/social/MentorStudentLayer.h"

#include "hexrig/protocol/RequestPackage.h"
#include "shell/widgets/GameStyle.h"

#include <cstdio>

#include "data/FightData.h"
#include "data/GameData.h"
#include "data/UserInfo.h"
#include "hexrig/protocol/GameServer.h"
#include "hexrig/protocol/HttpConnect.h"
#include "hexrig/protocol/ReadBuffer.h"
#include "scenes/entry/HubEntrance.h"
#include "scenes/fight/FightLayer.h"
#include "scenes/help/ClassifyHelp.h"
#include "shell/App.h"
#include "shell/layers/ErrorLayer.h"
#include "shell/layers/ReadAnswer.h"
#include "shell/text/LanguageResource.h"
#include "shell/widgets/BackGroundLayer.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/Ink.h"
#include "stage/node/Director.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/Label.h"
#include "stage/ui/Menu.h"
#include "stage/ui/MenuItem.h"

namespace {

// Shows the player's mentor in slot 0 and the students in the slots after it, and offers the
// actions that fit the selected slot. refresh asks for the list; its answer fills m_list, and
// delMenStuInf and printfMenStuInf redraw the slots from it. An index in m_list is also the slot
// number, the button tag and the index sent when a student is expelled. headSelectMenu moves the
// ring and swaps the action buttons, and m_student remembers the student that expelling applies
// to. Expelling and leaving end in another refresh, so the slots follow the server's list and are
// not edited here.
constexpr short kListAnswer = MentorStudentLayer::kListCommand + kGameAnswerOffset;
constexpr short kExpelAnswer = MentorStudentLayer::kExpelCommand + kGameAnswerOffset;
constexpr short kCollectAnswer = MentorStudentLayer::kCollectCommand + kGameAnswerOffset;
constexpr short kLeaveAnswer = MentorStudentLayer::kLeaveCommand + kGameAnswerOffset;

constexpr int kBusyText = 28;
// Not shown by itself: the status of a refused leave is added to it, so status 2 shows text 161.
// Statuses 0 and 1 are handled before that.
constexpr int kLeaveRefusedBase = 159;
constexpr int kNothingToCollectText = 160;
// The student's name is put between these two texts.
constexpr int kExpelFirstText = 165;
constexpr int kExpelLastText = 166;
// The collected amount is put between these two texts.
constexpr int kCollectedFirstText = 167;
constexpr int kCollectedLastText = 168;
constexpr int kLeftText = 279;
constexpr int kStayedText = 280;

const char* const kFont = kGameFont;


// Moves the student slots down by 50 more than the even spacing, which leaves room for their
// heading below the mentor.
float slotOffset(int slot) { return slot == 0 ? 0.0f : 50.0f; }

// The reads must keep this order and these widths, as the fields follow one another without names.
// The attributes do not come in index order, and attribute[1] is not read at all.
void readMember(ReadBuffer& in, UserInf& u) {
    u.name = in.GetString();
    u.level = in.GetChar();
    u.attribute[2] = in.GetShort();
    u.headNumber = in.GetChar();
    u.attribute[0] = in.GetShort();
    u.attribute[3] = in.GetShort();
    u.attribute[4] = in.GetShort();
    u.attribute[5] = in.GetShort();
    u.currentValue = in.GetInt();
    u.baseValue = in.GetInt();
}

// Anchored at the middle of its left edge, so `at` is where the text begins. May return null,
// which callers check.
stage::Label* leftLabel(const std::string& text, stage::Vec2 at) {
    stage::Label* l = stage::Label::create(text, kFont, 24);
    if (!l) return nullptr;
    l->setAnchorPoint({0, 0.5f});
    l->setColor(kParchmentInk);
    l->setPosition(at);
    return l;
}

} // namespace

std::vector<UserInf> ReadMentorStudents(ReadBuffer& in) {
    // Entry 0 exists even without a mentor, so the first student is at index 1 in either case.
    std::vector<UserInf> list(1);
    list[0].userId = in.GetString();
    // An id of "0" means no mentor, and no further fields follow it; reading them would eat into
    // the students.
    if (list[0].userId != "0") readMember(in, list[0]);
    const int n = in.GetChar();
    // Stops at the first failed read instead of running through a count that the answer does not
    // hold.
    for (int i = 0; i < n && !in.HasFailed(); ++i) {
        UserInf u;
        u.userId = in.GetString();
        readMember(in, u);
        // A student cut off in the middle is not added.
        if (!in.HasFailed()) list.push_back(u);
    }
    return list;
}

// ---- Creation ----------------------------------------------------------------------------------

MentorStudentLayer* MentorStudentLayer::create() { return stage::createObject<MentorStudentLayer>(); }

bool MentorStudentLayer::init() {
    if (!BaseLayer::init()) return false;
    App::appLog("all init finish, start mentor and students");
    return true;
}

MentorStudentLayer::~MentorStudentLayer() { App::appLog("end mentor and students"); }

void MentorStudentLayer::onEnter() {
    BaseLayer::onEnter();
    // The frames and the ring are built once; later changes come through refresh.
    if (m_built) return;
    m_built = true;
    loadGameResource();
    refresh();
}

// The waiting display started here is ended by httpResponseCallback, whatever the answer is.
void MentorStudentLayer::refresh() {
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendMentorStudentReq();
}

// Centre of a slot's head. Measured down from 0.8 of the height, slot 0 lies at 0, slot 1 at 170,
// slot 2 at 290 and slot 3 at 410.
stage::Vec2 MentorStudentLayer::slotPosition(int slot) {
    const stage::Size win = winSize();
    return {0.2f * win.width, 0.8f * win.height - 120 * slot - slotOffset(slot)};
}

// ---- Building ----------------------------------------------------------------------------------

void MentorStudentLayer::loadGameResource() {
    const stage::Size win = winSize();
    BackGroundLayer::biaotiname = "title_03.png";
    addChild(BackGroundLayer::create());
    addChild(BackGroundLayer::m_addmenu("Bg_button1.png", "fanhui.png", {0.8f * win.width, 36}, this,
                                        stage::menuHandler(&MentorStudentLayer::MentorStudentLayerMenu), kBackTag, true,
                                        1, 1));
    const char* captions[2] = {"wodeshifu.png", "wodetudi.png"};
    for (int k = 0; k < 2; ++k) {
        // The mentor's heading (k = 0) lies 30 above 0.85 of the height, the students' (k = 1) 30
        // above 0.63.
        const stage::Vec2 at{0.5f * win.width, win.height * (0.85f - 0.22f * k) + 30};
        if (stage::Sprite* bar = frameSpriteOrNull(k == 0 ? "hengtiao01.png" : "hengtiao02.png")) {
            bar->setScaleX(3.5f);
            bar->setScaleY(1.2f);
            bar->setPosition(at);
            addChild(bar);
        }
        if (stage::Sprite* caption = frameSpriteOrNull(captions[k])) {
            caption->setPosition(at);
            addChild(caption);
        }
        if (stage::Sprite* line = frameSpriteOrNull("fengexian.png")) {
            line->setScaleX(2.2f);
            line->setPosition(0.5f * win.width, win.height * (0.71f - 0.52f * k));
            addChild(line);
        }
    }
    stage::Menu* heads = stage::Menu::create();
    heads->setPosition(0, 0);
    for (int slot = 0; slot < kSlots; ++slot) {
        // Two sprites of the same picture, because one node cannot serve as both the normal and
        // the pressed image.
        stage::Sprite* normal = frameSpriteOrNull("HeadBg.png");
        stage::Sprite* pressed = frameSpriteOrNull("HeadBg.png");
        if (!normal || !pressed) continue;
        stage::MenuItemSprite* item = stage::MenuItemSprite::create(
            normal, pressed, this, stage::menuHandler(&MentorStudentLayer::headSelectMenu));
        // headSelectMenu reads the slot number back from this tag.
        item->setTag(slot);
        item->setPosition(slotPosition(slot));
        heads->addChild(item);
        // Four captions in two columns 140 apart and two rows 35 apart: i = 3 is the right one of
        // the lower row. printfMenStuInf puts the values on the same grid further right, so both
        // have to be changed together.
        for (int i = 0; i < 4; ++i) {
            if (stage::Sprite* c = frameSpriteOrNull(frameNameWithNumber("djllmjsd0%d.png", i).c_str())) {
                c->setAnchorPoint({0, 0.5f});
                c->setPosition(0.3f * win.width + 140 * (i % 2),
                               0.78f * win.height - 120 * slot - slotOffset(slot) - (i >= 2 ? 35 : 0));
                addChild(c);
            }
        }
    }
    addChild(heads);
    // Made once and afterwards only moved; it lies above the values, which are drawn at depth 1.
    if (stage::Sprite* ring = frameSpriteOrNull("selectHead.png")) {
        ring->setPosition(slotPosition(0));
        addChild(ring, 2, kRingTag);
    }
    Singleton<GameData>::getInstance()->setWitchHelp(kHelpFriends);
    if (ClassifyHelp* help = ClassifyHelp::create()) addChild(help);
}

// ---- The slots ---------------------------------------------------------------------------------

bool MentorStudentLayer::slotHolds(int slot) const {
    // The range is checked before the entry is read, so -1, a slot past the list and a list not
    // yet received all give false. Then "0", the mark for no mentor, and an empty id are ruled
    // out.
    return slot >= 0 && slot < kSlots && slot < static_cast<int>(m_list.size()) &&
           m_list[static_cast<size_t>(slot)].userId != "0" && !m_list[static_cast<size_t>(slot)].userId.empty();
}

// Drops what depends on the list and leaves frames, captions and ring. It has to run before
// printfMenStuInf, or the new values would be drawn over the old ones.
void MentorStudentLayer::delMenStuInf() {
    removeChildByTag(kSlotsTag, true);
    removeChildByTag(kActionsTag, true);
}

void MentorStudentLayer::printfMenStuInf() {
    const stage::Size win = winSize();
    stage::Node* values = stage::Node::create();
    addChild(values, 1, kSlotsTag);
    for (int slot = 0; slot < kSlots; ++slot) {
        if (!slotHolds(slot)) continue;
        const UserInf& u = m_list[static_cast<size_t>(slot)];
        const float offset = slotOffset(slot);
        // A head number outside the pictures shows no head.
        if (stage::Sprite* head =
                frameSpriteOrNull(frameNameWithNumber("touxiang%02d.png", u.headNumber + 1).c_str())) {
            // The picture numbers start at 1: head number 0 is touxiang01.png.
            head->setPosition(slotPosition(slot));
            values->addChild(head);
        }
        if (stage::Label* name = leftLabel(u.name, {0.3f * win.width, 0.8f * win.height + 15 - 120 * slot - offset}))
            values->addChild(name);
        // In the order of the caption pictures 0 to 3.
        const int shown[4] = {u.level, u.attribute[3], u.attribute[4], u.attribute[5]};
        for (int i = 0; i < 4; ++i) {
            const stage::Vec2 at{0.45f * win.width + 140 * (i % 2),
                                 0.78f * win.height - 120 * slot - offset - (i >= 2 ? 35 : 0)};
            if (stage::Label* l = leftLabel(std::to_string(shown[i]), at)) values->addChild(l);
        }
    }
    // Slot 0 becomes the selected one below, so its action is offered at once.
    if (slotHolds(0)) addAction("Bg_button1.png", "panshi.png", {0.2f * win.width, 36}, kLeaveTag);
    m_slot = 0;
    // The old number could mean someone else in the new list; -1 refuses expelling until a student
    // is selected again.
    m_student = -1;
    if (stage::Node* ring = getChildByTag(kRingTag)) ring->setPosition(slotPosition(0));
}

// The first button after a removal creates the holder and later ones join it, so the actions of a
// slot can be removed together by one tag.
void MentorStudentLayer::addAction(const char* frame, const char* caption, stage::Vec2 at, int tag) {
    stage::Node* holder = getChildByTag(kActionsTag);
    if (!holder) {
        holder = stage::Node::create();
        addChild(holder, 1, kActionsTag);
    }
    holder->addChild(BackGroundLayer::m_addmenu(
        frame, caption, at, this, stage::menuHandler(&MentorStudentLayer::MentorStudentLayerMenu), tag, true, 1, 1));
}

void MentorStudentLayer::headSelectMenu(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    const int slot = item->tag();
    if (slot < 0 || slot >= kSlots) return;
    m_slot = slot;
    if (stage::Node* ring = getChildByTag(kRingTag)) ring->setPosition(slotPosition(slot));
    // Done before the check for an empty slot, so choosing one leaves no buttons of the slot
    // chosen before.
    removeChildByTag(kActionsTag, true);
    if (!slotHolds(slot)) return;
    const stage::Size win = winSize();
    if (slot == 0) {
        addAction("Bg_button1.png", "panshi.png", {0.2f * win.width - 8, 36}, kLeaveTag);
        return;
    }
    // Set only for a slot that holds a student; choosing the mentor or an empty slot keeps the
    // earlier number.
    m_student = slot;
    addAction("Bg_button2.png", "zuchushimen.png", {0.3f * win.width, 110}, kExpelTag);
    addAction("Bg_button2.png", "linqujingyan.png", {0.7f * win.width, 110}, kCollectTag);
}

// ---- Buttons -----------------------------------------------------------------------------------

void MentorStudentLayer::MentorStudentLayerMenu(stage::Ref* sender) {
    auto* item = dynamic_cast<stage::Node*>(sender);
    if (!item) return;
    switch (item->tag()) {
    case kBackTag: onBackKey(); break;
    case kLeaveTag:
        if (!slotHolds(0)) break;
        showWaiting(kRequestTimeout, nullptr, nullptr);
        sendBPSMReq(m_list[0].userId);
        break;
    case kExpelTag: {
        // slotHolds refuses -1, and 0 is refused apart because the mentor cannot be expelled.
        if (!slotHolds(m_student) || m_student == 0) break;
        const std::string text = LoadText(kExpelFirstText) + " " + m_list[static_cast<size_t>(m_student)].name + " " +
                                 LoadText(kExpelLastText);
        // Nothing is sent yet; the request goes out from zusmMenu, the handler given to the box.
        showMessage(text.c_str(), kMessageBoxChoice, this, stage::menuHandler(&MentorStudentLayer::zusmMenu), nullptr);
        break;
    }
    // The command carries no student, so the result does not depend on which of them is selected.
    case kCollectTag:
        showWaiting(kRequestTimeout, nullptr, nullptr);
        sendLQJYReq();
        break;
    default: break;
    }
}

void MentorStudentLayer::zusmMenu(stage::Ref*) {
    // Checked again, because a list arriving while the box is open sets m_student back to -1.
    if (!slotHolds(m_student) || m_student == 0) return;
    showWaiting(kRequestTimeout, nullptr, nullptr);
    sendZCSMReq(m_list[static_cast<size_t>(m_student)].userId, m_student);
}

void MentorStudentLayer::onBackKey() { Singleton<App>::getInstance()->replace(createHubScreen()); }

// ---- Commands ----------------------------------------------------------------------------------

namespace {

// A null id and a negative index are left out of both the byte count and the body. Expelling sends
// session fields, id and a one-byte index, leaving sends session fields and id, and the other two
// commands send the session fields alone.
void sendWith(MentorStudentLayer* screen, short command, const std::string* id, int index) {
    auto* package = NewRequest(command, SessionFieldsBytes() + (id ? StringFieldBytes(*id) : 0) + (index >= 0 ? 1 : 0));
    WriteSessionFields(package->GetBuffer());
    if (id) package->GetBuffer()->Write(id->c_str());
    if (index >= 0) package->GetBuffer()->Write(static_cast<char>(index));
    Singleton<HttpConnect>::getInstance()->send(package, screen,
                                                httpResponseHandler(&MentorStudentLayer::httpResponseCallback));
}

} // namespace

void MentorStudentLayer::sendMentorStudentReq() { sendWith(this, kListCommand, nullptr, -1); }

void MentorStudentLayer::sendZCSMReq(const std::string& studentId, int index) {
    sendWith(this, kExpelCommand, &studentId, index);
}

void MentorStudentLayer::sendBPSMReq(const std::string& mentorId) { sendWith(this, kLeaveCommand, &mentorId, -1); }

void MentorStudentLayer::sendLQJYReq() { sendWith(this, kCollectCommand, nullptr, -1); }

void MentorStudentLayer::httpResponseCallback(int code, RecvPackage* package) {
    hideWaiting();
    if (Singleton<ErrorLayer>::getInstance()->errorHandler(code, package, this)) return;
    const short command = package->GetCommand();
    const short status = package->GetStatus();
    auto fail = [this](int text) { showMessage(LoadText(text).c_str(), kMessageBoxFail, nullptr, nullptr, nullptr); };
    if (command == kListAnswer) {
        // Another status leaves the slots as they are, without a message.
        if (status != 0) return;
        // Empty when the list could not be read whole; m_list and the drawn slots then stay.
        std::optional<std::vector<UserInf>> list = ReadAnswer(package, this, ReadMentorStudents);
        if (!list) return;
        m_list = *list;
        delMenStuInf();
        printfMenStuInf();
    } else if (command == kExpelAnswer) {
        // The status is not looked at: the fresh list shows whether the student is gone.
        refresh();
    } else if (command == kCollectAnswer) {
        if (status == 0) {
            const int amount = package->GetBuffer()->GetInt();
            // Checked before the amount is shown, as a cut answer holds no usable number.
            if (AnswerCutShort(package, this)) return;
            const std::string text =
                LoadText(kCollectedFirstText) + std::to_string(amount) + LoadText(kCollectedLastText);
            showMessage(text.c_str(), kMessageBoxSuccess, nullptr, nullptr, nullptr);
        } else if (status == 1) {
            fail(kBusyText);
        } else if (status == 2) {
            fail(kNothingToCollectText);
        }
    } else if (command == kLeaveAnswer) {
        if (status == 0) {
            GameData* data = Singleton<GameData>::getInstance();
            data->setSource(kFightSourceFriend);
            data->setFightInfo(package->GetBuffer());
            // The fight is read into GameData first and checked here, before its result is used. A
            // cut answer shows no fight and asks for no list.
            if (AnswerCutShort(package, this)) return;
            // The result of the fight picks the text: lost shows 280, otherwise 279.
            const bool lost = data->getFightingInfo().isLost != 0;
            showMessage(LoadText(lost ? kStayedText : kLeftText).c_str(), kMessageBoxSuccess, nullptr, nullptr,
                        nullptr);
            if (FightLayer* fight = FightLayer::create()) {
                fight->startFight("0");
                // The fight is laid over this screen and does not replace it, so the screen is
                // still there to take the list answer.
                addChild(fight, FightLayer::kOverlayZOrder);
            }
            // Sent at once, without waiting for the fight to end; the slots are redrawn underneath
            // it.
            refresh();
        } else if (status == 1) {
            fail(kBusyText);
        } else {
            fail(kLeaveRefusedBase + status);
        }
    }
}
