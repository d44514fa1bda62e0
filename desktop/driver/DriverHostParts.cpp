// Screenshots, typing and host calls for the driver.
#include "desktop/driver/DriverHostParts.h"

#include "desktop/host/DesktopHostBridge.h"
#include "desktop/host/HostSession.h"
#include "desktop/host/TextInputs.h"
#include "stage/node/Director.h"
#include "stage/render/OffscreenCanvas.h"

namespace kav::desktop {

// Carries out the driver commands that reach past the scene's nodes: a picture of what the
// director shows, text for the focused input, and the host bridge in both directions. Each
// function reports failure by returning false, with the reason in `error` unless that pointer is
// null. The bridge is fetched from the session on every call, and the two functions that need it
// give up at once when there is none.
bool writeScreenshot(const std::string& path, std::string* error) {
    stage::OffscreenCanvas canvas(480, 800);
    if (!canvas.valid()) {
        if (error) *error = "the off-screen canvas could not be made";
        return false;
    }
    canvas.render(stage::Director::instance());
    std::string why;
    if (!canvas.savePng(path, &why)) {
        if (error) *error = "cannot write " + path + ": " + why;
        return false;
    }
    return true;
}

bool typeIntoFocusedInput(const std::string& text, std::string* error) {
    if (!textInputFocused()) {
        if (error) *error = "no edit box or text field has the focus";
        return false;
    }
    insertTextIntoFocused(text);
    submitFocused();
    return true;
}

bool takeHostCalls(HostSession& session, nlohmann::json& calls, std::string* error) {
    DesktopHostBridge* bridge = session.bridge();
    if (!bridge) {
        if (error) *error = "the game has no host bridge in this build";
        return false;
    }
    // Taking empties the bridge's record, so each call is reported once. With no new calls `calls`
    // stays as it was, and the take still succeeds.
    for (const HostCallRecord& call : bridge->takeCalls()) calls.push_back({{"name", call.name}, {"args", call.args}});
    return true;
}

bool deliverHostCall(HostSession& session, const std::string& name, const std::vector<std::string>& args,
                     std::string* error) {
    DesktopHostBridge* bridge = session.bridge();
    if (!bridge) {
        if (error) *error = "the game has no host bridge in this build";
        return false;
    }
    return bridge->deliverNotification(name, args, error);
}

} // namespace kav::desktop
