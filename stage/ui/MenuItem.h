// Menu items: the things a Menu tracks under the finger. The base item holds the enabled and
// selected states and calls its target + handler when activated; the subclasses only decide how
// those states look (which image shows, how a label is scaled or tinted).
#pragma once
#include "stage/node/Node.h"

namespace stage {

class MenuItem : public Node {
public:
    // An item with no look of its own; `target` may be null (the item then does nothing).
    static MenuItem* create(Ref* target = nullptr, MenuHandler handler = nullptr);
    bool init() override { return init(nullptr, nullptr); }
    bool init(Ref* target, MenuHandler handler);

    // Calls the handler on the target with this item as the sender; does nothing when the item
    // is disabled or the target is gone.
    virtual void activate();
    // The finger is over the item (pressed look).
    virtual void selected();
    // The finger left the item or was lifted.
    virtual void unselected();
    bool isSelected() const { return selected_; }
    // A disabled item takes no touches and is never activated.
    virtual void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }

    // Replaces the target + handler pair; the target is held weakly.
    void setTarget(Ref* target, MenuHandler handler) { handler_ = TargetHandler<MenuHandler>(target, handler); }
    // The pair activate() calls (valid() is false once the target is gone).
    const TargetHandler<MenuHandler>& targetHandler() const { return handler_; }

    // True when the world point lies on the item's content rectangle.
    virtual bool containsWorldPoint(Vec2 world) const;

private:
    TargetHandler<MenuHandler> handler_;
    bool enabled_ = true;
    bool selected_ = false;
};

// An item shown by up to three nodes: normal, selected (pressed) and disabled. Its content size is
// the normal node's. The nodes are children of the item, centred on it, so a pressed image that is
// scaled grows around the centre. The same node may serve as normal and selected image.
class MenuItemSprite : public MenuItem {
public:
    // `selectedImage` and `disabledImage` may be null (the normal image stands in).
    static MenuItemSprite* create(Node* normalImage, Node* selectedImage, Node* disabledImage, Ref* target,
                                  MenuHandler handler);
    // The same without a disabled image.
    static MenuItemSprite* create(Node* normalImage, Node* selectedImage, Ref* target, MenuHandler handler);
    // The base's initialisers stay callable beside this one.
    using MenuItem::init;
    bool init(Node* normalImage, Node* selectedImage, Node* disabledImage, Ref* target, MenuHandler handler);

    // Each setter replaces the previous node (null removes it); the normal image sets the size.
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* normalImage() const { return normal_; }
    Node* selectedImage() const { return selectedImage_; }
    Node* disabledImage() const { return disabled_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;

protected:
    // Shows the one node that fits the current state.
    void updateImagesVisibility();

private:
    void replaceImage(Node*& slot, Node* image);
    void placeImage(Node* image);

    Node* normal_ = nullptr;
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

// An item around one label node (any node that shows text). Its content size follows the
// label's. While pressed it is scaled by the pressed scale; while disabled the label shows the
// disabled colour.
class MenuItemLabel : public MenuItem {
public:
    // Null when label is null.
    static MenuItemLabel* create(Node* label, Ref* target = nullptr, MenuHandler handler = nullptr);
    using MenuItem::init;
    bool init(Node* label, Ref* target, MenuHandler handler);

    // Replaces the label node (placed at the item's lower-left corner).
    void setLabel(Node* label);
    Node* label() const { return label_; }
    // Scale while pressed, relative to the item's own scale (1: no change).
    void setPressedScale(float scale) { pressedScale_ = scale; }
    float pressedScale() const { return pressedScale_; }
    // The label's colour while the item is disabled (grey by default).
    void setDisabledColor(Color3B color);
    Color3B disabledColor() const { return disabledColor_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;
    bool containsWorldPoint(Vec2 world) const override;
    void visit(Renderer& renderer, const DrawContext& parent) override;

private:
    // The label may change its text (and size) after the item was made.
    void followLabelSize();

    Node* label_ = nullptr;
    float pressedScale_ = 1.0f;
    float restScaleX_ = 1.0f, restScaleY_ = 1.0f;
    bool scaledDown_ = false;
    Color3B disabledColor_{126, 126, 126};
    Color3B enabledColor_ = colors::white;
};

} // namespace stage
