// The contextual help: a small help button in the top right corner of a screen; pressing it lays
// a dimmed panel over the screen with the help lines of the screen's help value (GameData), read
// when the panel opens, and a close text under them.
#pragma once
#include "shell/layers/BaseLayer.h"

namespace stage {
class Menu;
}

class ClassifyHelp : public BaseLayer {
public:
    // Child tag of the panel.
    static constexpr int kPanelTag = 1100;
    // The panel's z order over the screen.
    static constexpr int kOpenZ = 100;

    static ClassifyHelp* create();
    // The button "gamehelp.png", mirrored, at (w - 30, h - 40); closed.
    bool init() override;

    // The button and the close text: opens the panel when closed, closes it when open.
    virtual void HelpMenu(stage::Ref* sender);
    // Builds the panel for the current help value.
    virtual void loadGameResource();

    bool isOpen() const { return m_open; }
    stage::Menu* helpButton() const { return m_menu; }

private:
    stage::Size m_size;
    stage::Menu* m_menu = nullptr;
    bool m_open = false;
};
