// The role sheet: one player's name, level, sex, head, VIP mark, status icons, eleven attribute
// rows and faction, all from command 10. The player's own sheet is a scene opened from the hub;
// another player's sheet lies over the screen that lists him and closes back to it.
#pragma once
#include <string>
#include <vector>

#include "data/HelpEnum.h"
#include "scenes/character/UserInf.h"
#include "shell/layers/BaseLayer.h"

class RecvPackage;

namespace stage {
class Label;
class Menu;
class Sprite;
} // namespace stage

class RoleLayer : public BaseLayer {
public:
    // How the next sheet is opened: 0 the own sheet as a scene, 1 another player's over the
    // caller, 111 another player's from a chat room list. Callers set it right after create();
    // every sheet's destructor sets it back to 0.
    static int m_tag;
    static constexpr int kOwnRole = 0;
    static constexpr int kOtherRole = 1;
    static constexpr int kChatRole = 111;

    // Buttons (roleLayerMenu) and the status icons (roleStatusMenu, tags 0 .. 6).
    static constexpr int kBackTag = 0;
    static constexpr int kMessageTag = 1;
    static constexpr int kArmoryTag = 2;
    static constexpr int kShopTag = 3;
    static constexpr int kStatusIconCount = 7;
    // Children of the sheet.
    static constexpr int kMaskTag = 30;
    static constexpr int kStatusMenuTag = 31;
    static constexpr int kSheetTag = 32;
    static constexpr int kShopZ = 5;
    // Command and answer statuses.
    static constexpr short kRoleCommand = 10;
    // The personal shop's functions: the own shop, and visiting another player's.
    static constexpr int kOwnShopFunction = 1;
    static constexpr int kVisitShopFunction = 6;

    static RoleLayer* create();
    // Another player's sheet to add over the caller: create(), otherUserID and m_tag in one step.
    static RoleLayer* createOtherRole(const std::string& userId, int mode = kOtherRole);
    // Takes the help topic in force and the own id as the player shown.
    bool init() override;
    // Sets m_tag back to 0.
    ~RoleLayer() override;
    // The first time on the stage: takes the opening mode, builds the frame, shows the waiting
    // overlay and asks for the sheet.
    void onEnter() override;
    // Own sheet: the hub replaces it. Another player's: back to the screen below.
    void onBackKey() override;

    // The frame: background with title, buttons, section pictures, icon frames and labels.
    void loadGameResource();
    // Command 10 for the player shown.
    void sendRoleReq();
    // Answer 1010.
    void httpResponseCallback(int code, RecvPackage* package);
    // Draws the sheet from the first record of the list.
    void printfRoleInf();
    // The buttons by tag (0 back, 1 message, 2 armory, 3 personal shop).
    void roleLayerMenu(stage::Ref* sender);
    // A status icon: its caption and the selection frame on it.
    void roleStatusMenu(stage::Ref* sender);

    // The player whose sheet is shown; the own id unless the caller replaces it after create().
    std::string otherUserID;

    // ---- Inspection ----------------------------------------------------------------------------
    const std::vector<UserInf>& userList() const { return m_userList; }
    // The opening mode this sheet took when it entered the stage.
    int mode() const { return m_mode; }
    stage::Label* caption() const { return m_caption; }
    stage::Sprite* selectionFrame() const { return m_selectFrame; }
    // Where status icon `i` (0 .. 6) and attribute row `i` (0 .. 10, label and value) lie.
    static stage::Vec2 statusIconPosition(int i);
    static stage::Vec2 attributeLabelPosition(int i);
    static stage::Vec2 attributeValuePosition(int i);

private:
    void closeRole();
    void addButton(const char* caption, stage::Vec2 at, int tag);
    void openPersonalShop();
    void showComingSoon();
    bool showsOwnRole() const { return m_mode == kOwnRole; }

    stage::Size m_winSize;
    std::vector<UserInf> m_userList;
    HelpEnum m_savedHelp = kHelpMain;
    stage::Label* m_caption = nullptr;      // child of the sheet node
    stage::Sprite* m_selectFrame = nullptr; // child of the sheet node
    int m_mode = kOwnRole;
    bool m_built = false;
    bool m_closing = false;
};
