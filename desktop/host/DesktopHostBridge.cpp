// The desktop host bridge: answers from the options, records every call through the game's
// recording host, and in the window also acts as a phone's host would (update dialog, location).
#include "desktop/host/DesktopHostBridge.h"

#include "desktop/host/HostOverlay.h"
#include "desktop/host/HostSession.h"
#include "shell/bridge/HostBridge.h"
#include "shell/bridge/HostNotifications.h"
#include "shell/bridge/RecordingHostBridge.h"
#include "stage/base/Log.h"
#include "stage/node/Director.h"

namespace kav::desktop {
namespace {

// Links the game and its desktop host in both directions. What the game asks goes through the
// recorder, which answers the value queries and keeps the calls for takeCalls; some calls are also
// logged or shown on the overlay. The other way, deliverNotification posts to the game through
// HostNotifications. Only with the Play face does the bridge open the update dialog and answer a
// location request itself; otherwise the script has to deliver those notifications.
class Bridge final : public DesktopHostBridge, public HostBridge {
public:
    explicit Bridge(const HostSession& session) : interactive_(session.face() == Face::Play) {
        const HostOptions& o = session.options();
        // Read once, here: the session must know its account URL before the bridge is made.
        recorder_.setStringValue("getServerIP", session.accountUrl());
        recorder_.setStringValue("getChannelId", o.channel);
        recorder_.setAPKVersion(o.version);
        locationFirst_ = o.locationFirst;
        locationSecond_ = o.locationSecond;
        overlay_ = RefPtr<HostOverlay>(HostOverlay::create());
        stage::Director::instance().setOverlay(overlay_.get());
        // Comes last, so that the game finds the values and the overlay in place as soon as it can
        // reach the bridge.
        setHostBridge(this);
    }
    ~Bridge() override { uninstall(); }

    // Clears the game's bridge and the director's overlay only where they still point to this
    // object, so a bridge installed later keeps its own. It may run twice, as the destructor calls
    // it again: by then overlay_ is empty and nothing is left to undo.
    void uninstall() override {
        if (hostBridge() == this) setHostBridge(nullptr);
        if (overlay_ && stage::Director::instance().overlay() == overlay_.get()) {
            stage::Director::instance().setOverlay(nullptr);
        }
        overlay_ = RefPtr<HostOverlay>();
    }

    std::vector<HostCallRecord> takeCalls() override {
        std::vector<HostCallRecord> out;
        for (RecordingHostBridge::Call& c : recorder_.takeCalls())
            out.push_back({std::move(c.name), std::move(c.args)});
        return out;
    }

    bool deliverNotification(const std::string& name, const std::vector<std::string>& args,
                             std::string* error) override {
        // Tests for the exact count before anything is posted, with an error such as
        // "getLocationJNI takes 2 arguments, not 1".
        auto wantArgs = [&](size_t n) {
            if (args.size() == n) return true;
            if (error) *error = name + " takes " + std::to_string(n) + " arguments, not " + std::to_string(args.size());
            return false;
        };
        if (name == "getIsKavUpdate") {
            if (!wantArgs(0)) return false;
            // Closing also drops the dialog's callback, so its button cannot post the same update
            // a second time.
            if (overlay_) overlay_->closeUpdateDialog();
            HostNotifications::postKavUpdate();
        } else if (name == "getLocationJNI") {
            if (!wantArgs(2)) return false;
            HostNotifications::postLocation(args[0], args[1]);
        } else if (name == "setGameOver") {
            if (!wantArgs(0)) return false;
            HostNotifications::postGameOver();
        } else {
            if (error)
                *error = "unknown host notification '" + name + "' (getIsKavUpdate, getLocationJNI, setGameOver)";
            return false;
        }
        return true;
    }

    // ---- What the game asks of its host ----------------------------------------------------

    std::optional<std::string> getStringValue(const std::string& name) override {
        return recorder_.getStringValue(name);
    }
    std::optional<int> getAPKVersion() override { return recorder_.getAPKVersion(); }

    void DownloadMessage(const std::string& first, const std::string& second, int flag) override {
        recorder_.DownloadMessage(first, second, flag);
        stage::logDebug("kav host: update offered (flag " + std::to_string(flag) + ")");
        // The desktop never downloads or installs anything: the dialog only lets the game go on.
        if (interactive_ && overlay_) {
            // Continue posts the same notification as a scripted getIsKavUpdate. The callback
            // captures nothing, so it does not depend on this bridge's lifetime.
            overlay_->showUpdateDialog(first, second, [] { HostNotifications::postKavUpdate(); });
        }
    }

    void ShowToastMessage(const std::string& text) override {
        recorder_.ShowToastMessage(text);
        stage::logDebug("kav host: toast: " + text);
        // Not tied to interactive_, so a toast can also appear in the driver's screenshots.
        if (overlay_) overlay_->showToast(text);
    }

    void UMGameTest(const std::string& event, const std::string& label) override {
        recorder_.UMGameTest(event, label);
        stage::logDebug("kav host: usage event " + event + " (" + label + ")");
    }

    void getGPSLocation() override {
        // Recorded whichever face is used, so a script can see the request and then answer it.
        recorder_.getGPSLocation();
        // The window answers with the configured location, later, as a phone's host does; the
        // driver's script answers itself with host-call getLocationJNI. The texts are not logged.
        if (interactive_) HostNotifications::postLocation(locationFirst_, locationSecond_);
    }

private:
    template <class T>
    using RefPtr = stage::RefPtr<T>;

    bool interactive_;
    RecordingHostBridge recorder_;
    RefPtr<HostOverlay> overlay_;
    std::string locationFirst_, locationSecond_;
};

} // namespace

std::unique_ptr<DesktopHostBridge> DesktopHostBridge::install(HostSession& session) {
    // The constructor already hooks the bridge in, so the caller must keep the result: destroying
    // it uninstalls the bridge.
    return std::make_unique<Bridge>(session);
}

} // namespace kav::desktop
