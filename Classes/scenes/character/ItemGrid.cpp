// Building the item grid's places.
#include "scenes/character/ItemGrid.h"

#include <string>

#include "data/packConfiguration.h"
#include "shell/widgets/FrameSprite.h"
#include "shell/widgets/MyMenu.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/LabelAtlas.h"
#include "stage/ui/MenuItem.h"
#include "stage/ui/ScrollView.h"

namespace {

// Places are laid out in rows of five, filled with icons and highlighted one at a time. createView
// makes the scroll view, build puts a filled container into it, and select then works on the
// frames that build recorded in m_frames. One index ties it together: it gives the position, the
// menu item's tag and the slot in m_frames, so a screen can go from a tap straight to its own
// list.
constexpr float kColumnWidth = 60, kRowHeight = 55;
// 195 is the height of the first row in a grid of 20 places; the fourth lies at 195 - 3 × 55 = 30.
constexpr float kFirstX = 25, kLowestRowY = 195;
constexpr float kBadgeScale = 1.5f;
constexpr float kQuantityScale = 0.8f;
constexpr int kGlyphWidth = 17, kGlyphHeight = 23;
constexpr int kHighestBadge = 5, kManyBadge = 6;

} // namespace

int ItemGrid::placesFor(int count) {
    if (count <= kMinPlaces) return kMinPlaces;
    // Above 20 items at least one place stays free: 22 gives 20 + 5 × (0 + 1) = 25, and 25 gives
    // 20 + 5 × (1 + 1) = 30.
    return kMinPlaces + kColumns * ((count - kMinPlaces) / kColumns + 1);
}

stage::Vec2 ItemGrid::placePosition(int index, int places) {
    // Heights count upwards, so extra rows push the first ones up. In a grid of 25, index 0 lies
    // at (25, 250) and index 7 at (145, 195).
    const int rows = extraRows(places);
    return {static_cast<float>(index % kColumns) * kColumnWidth + kFirstX,
            static_cast<float>(rows - index / kColumns) * kRowHeight + kLowestRowY};
}

stage::ScrollView* ItemGrid::createView(int containerTag) {
    stage::Node* container = stage::Node::create();
    container->setTag(containerTag);
    stage::ScrollView* view = stage::ScrollView::create(stage::Size(kViewWidth, kViewHeight), container);
    view->setDirection(stage::ScrollDirection::Vertical);
    view->setPosition(kViewX, kViewY);
    return view;
}

void AddNumberBadge(stage::Node* icon, int number, bool clamp) {
    if (!icon || number == 0) return;
    if (clamp && number > kHighestBadge) number = kManyBadge;
    stage::Sprite* badge = frameSpriteOrNull(frameNameWithNumber("number_0%d.png", number));
    if (!badge) return;
    badge->setScale(kBadgeScale);
    badge->setPosition(icon->contentSize().width - 8, 7);
    icon->addChild(badge);
}

void ItemGrid::build(stage::ScrollView* view, int containerTag, int places, const std::vector<Entry>& entries,
                     stage::Ref* target, stage::MenuHandler handler, bool clampBadge) {
    // Cleared before the view is checked, so a build without a view leaves no frames for select to
    // show.
    m_frames.clear();
    if (!view) return;
    stage::Node* container = stage::Node::create();
    container->setTag(containerTag);
    // Origin (0, 0): the places are written in the container's own points.
    container->setAnchorPoint({0, 0});
    // 20 places give the view's own 220 points, 30 places 2 × 55 + 220 = 330.
    const float height = static_cast<float>(extraRows(places)) * kRowHeight + kViewHeight;
    container->setContentSize(stage::Size(kViewWidth, height));

    MyMenu* menu = MyMenu::create();
    menu->setPosition(0, 0);
    menu->setVisibleRect(view->position(), view->viewSize());
    for (int i = 0; i < places; ++i) {
        const stage::Vec2 at = placePosition(i, places);
        if (stage::Sprite* frame = frameSpriteOrNull("iconkuang.png")) {
            frame->setPosition(at);
            container->addChild(frame, 0);
        }
        // An index past the entries and an entry with a null record are treated alike, as an empty
        // place.
        const Entry* entry = i < static_cast<int>(entries.size()) && entries[static_cast<size_t>(i)].record
                                 ? &entries[static_cast<size_t>(i)]
                                 : nullptr;
        stage::Sprite* icon =
            entry ? frameSpriteOrPlaceholder(entry->record->icon) : frameSpriteOrPlaceholder("wenhao.png");
        if (icon) {
            if (entry) {
                if (stage::LabelAtlas* quantity = stage::LabelAtlas::create(
                        std::to_string(entry->quantity), "it_weap075.png", kGlyphWidth, kGlyphHeight, '0')) {
                    quantity->setScale(kQuantityScale);
                    quantity->setAnchorPoint({1, 1});
                    quantity->setPosition(icon->contentSize().width, icon->contentSize().height);
                    icon->addChild(quantity);
                }
                AddNumberBadge(icon, entry->record->number, clampBadge);
            }
            // Empty places get a menu item as well, so the screen hears of taps on them.
            stage::MenuItemSprite* item = stage::MenuItemSprite::create(icon, nullptr, target, handler);
            item->setTag(i);
            item->setPosition(at);
            menu->addItem(item);
        }
        stage::Sprite* selection = frameSpriteOrNull("icon_kuang01.png");
        // A blank sprite stands in for a missing picture, because m_frames needs one entry per
        // place to keep its indices equal to the place indices.
        if (!selection) selection = stage::Sprite::create();
        selection->setPosition(at);
        selection->setVisible(false);
        container->addChild(selection, 2);
        // The container owns the frame; this weak reference turns null once the frame is gone,
        // which select checks for.
        m_frames.emplace_back(selection);
    }
    container->addChild(menu, 1);
    view->setContainer(container);
    view->setContainerSize(container->contentSize());
    // The first row lies at the top of the content.
    view->setContentOffset({0, kViewHeight - height});
}

void ItemGrid::select(int index) {
    for (size_t i = 0; i < m_frames.size(); ++i)
        if (stage::Node* frame = m_frames[i].get()) frame->setVisible(static_cast<int>(i) == index);
}

stage::Node* ItemGrid::selectionFrame(int index) const {
    if (index < 0 || index >= static_cast<int>(m_frames.size())) return nullptr;
    return m_frames[static_cast<size_t>(index)].get();
}
