// A one-line news ticker: the text scrolls right to left through a fixed window, one point per
// tick, as two copies half a window apart so that the window is never empty.
#pragma once
#include <string>

#include "stage/node/Node.h"

namespace stage {
class Label;
}

class BroadcastMsg : public stage::Node {
public:
    static constexpr int kClipTag = 1101;
    static constexpr int kFirstLabelTag = 1102;
    static constexpr int kSecondLabelTag = 1103;

    // A banner with no text, white, font size 24.
    static BroadcastMsg* create();
    // Sets the text, the seconds between one-point steps, the window's size and lower-left corner
    // (in the parent's space) and the colour; the gap between copies becomes half the window width.
    // Called before the banner enters the stage.
    void setdatas(std::string text, float interval, stage::Size size, stage::Vec2 position, stage::Color3B colour);
    // Builds the window and the two copies, and starts the scroll.
    void onEnter() override;
    // The clipping window (tag 1101) with the two labels (tags 1102, 1103).
    void LoadResource();
    // One scroll step (dt in seconds, unused): each copy moves a point left, or, once it has left
    // the window completely, jumps one gap behind the other copy.
    void UpdateData(float dt);

    float gap() const { return m_gap; }
    float interval() const { return m_interval; }

private:
    float m_interval = 0;
    stage::Size m_viewSize;
    stage::Vec2 m_viewPosition;
    std::string m_text;
    stage::Color3B m_color = stage::colors::white;
    float m_fontSize = 24;
    float m_gap = 0;
    stage::Label* m_first = nullptr; // children of the clipping node
    stage::Label* m_second = nullptr;
};
