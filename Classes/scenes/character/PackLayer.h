// The pack screen: the items the player holds in a grid with icon, quantity and number badge, the
// chosen item's name and description, and using one piece of a usable item after a question
// (command 41; what it does is the server's). The pack comes with command 15.
#pragma once
#include <vector>

#include "scenes/character/ItemGrid.h"
#include "scenes/character/PackInfo.h"
#include "shell/layers/BaseLayer.h"

class RecvPackage;

namespace stage {
class Label;
class ScrollView;
} // namespace stage

class PackLayer : public BaseLayer {
public:
    // Commands.
    static constexpr short kPackCommand = 15;
    static constexpr short kUseCommand = 41;
    // Children of the screen.
    static constexpr int kGridViewTag = 10;
    static constexpr int kGridContainerTag = 555;
    static constexpr int kUseButtonTag = 11;
    static constexpr int kBackButtonTag = 12;

    static PackLayer* create();
    // Logs that the screen is made.
    bool init() override;
    // Logs that the screen goes.
    ~PackLayer() override;
    // The first time on the stage: builds, shows the waiting overlay and asks for the pack.
    void onEnter() override;

    // Background, frame, labels, the empty grid view and the two buttons.
    void loadGameResource();
    // Draws the places of the items held and the selection.
    void DataReset();
    // Command 15: the pack.
    void sendBagReq();
    // Answers 1015 and 1041.
    void httpResponseCallback(int code, RecvPackage* package);

    // A grid place (tag = place index).
    void menuGoodsSelectCallback(stage::Ref* sender);
    // The use button: asks first, while a usable item is chosen.
    void msgUseGoodsCallback(stage::Ref* sender);
    // The question's OK: waiting overlay and command 41.
    void menuUseGoodsCallback(stage::Ref* sender);
    // The back button: the hub replaces this screen.
    void menubreakCallback(stage::Ref* sender);

    // ---- Inspection ----------------------------------------------------------------------------
    const std::vector<PackInfo>& packList() const { return m_list; }
    int itemCount() const { return m_count; }
    int selectedIndex() const { return m_selected; }
    bool usedOnce() const { return m_used; }
    int placeCount() const { return m_places; }
    stage::Label* nameLabel() const { return m_nameLabel; }
    stage::Label* descriptionLabel() const { return m_descriptionLabel; }
    const ItemGrid& grid() const { return m_grid; }

private:
    // An index that names an entry of the list whose item the table knows.
    bool isItem(int index) const;
    void showItem(int index);
    void clearLabels();

    std::vector<PackInfo> m_list;
    int m_count = 0;
    int m_selected = -1;
    bool m_used = false;
    int m_places = 0;
    ItemGrid m_grid;
    stage::ScrollView* m_view = nullptr;
    stage::Label* m_nameLabel = nullptr;
    stage::Label* m_descriptionLabel = nullptr;
    bool m_built = false;
};
