// What the desktop host draws over the game: toasts that show for a few seconds, and the update
// dialog whose "Continue" button lets the game go on. Both run on the director's clock.
#pragma once
#include <functional>
#include <string>

#include "stage/node/Node.h"

namespace kav::desktop {

class HostOverlay : public stage::Node {
public:
    static constexpr float kToastSeconds = 3.0f;
    static HostOverlay* create() { return stage::createObject<HostOverlay>(); }

    // Shows `text` near the bottom of the window for kToastSeconds (a newer toast replaces it).
    void showToast(const std::string& text);
    // Shows the update dialog with the host's two texts; `onContinue` runs when it is dismissed
    // with its button. A dialog already open is replaced.
    void showUpdateDialog(const std::string& message, const std::string& address, std::function<void()> onContinue);
    // Closes the update dialog without calling its button's action (the game went on already).
    void closeUpdateDialog();
    bool updateDialogOpen() const;

private:
    void continuePressed(stage::Ref* sender);

    std::function<void()> onContinue_;
};

} // namespace kav::desktop
