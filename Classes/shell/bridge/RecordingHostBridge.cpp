// The recording host.
#include "shell/bridge/RecordingHostBridge.h"

#include <utility>

// A value replaces the earlier one; nullopt removes the entry, after which getStringValue answers
// as for a missing method. An empty string is kept as a real answer.
void RecordingHostBridge::setStringValue(const std::string& name, std::optional<std::string> value) {
    std::lock_guard lock(mutex_);
    if (value)
        strings_[name] = std::move(*value);
    else
        strings_.erase(name);
}

void RecordingHostBridge::setAPKVersion(std::optional<int> version) {
    std::lock_guard lock(mutex_);
    version_ = version;
}

std::vector<RecordingHostBridge::Call> RecordingHostBridge::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

// Returns the calls made since the last takeCalls and moves the mark `taken_` to the end. With 5
// calls recorded and 3 taken, it gives the last 2, and the next take is empty. Nothing is erased,
// so calls() and callsNamed() still see the whole record.
std::vector<RecordingHostBridge::Call> RecordingHostBridge::takeCalls() {
    std::lock_guard lock(mutex_);
    std::vector<Call> fresh(calls_.begin() + static_cast<std::ptrdiff_t>(taken_), calls_.end());
    taken_ = calls_.size();
    return fresh;
}

std::vector<RecordingHostBridge::Call> RecordingHostBridge::callsNamed(const std::string& name) const {
    std::lock_guard lock(mutex_);
    std::vector<Call> found;
    for (const Call& call : calls_)
        if (call.name == name) found.push_back(call);
    return found;
}

std::optional<std::string> RecordingHostBridge::getStringValue(const std::string& name) {
    // record locks `mutex_` itself, so it must finish before the lock below is taken. The call is
    // logged under the requested name, such as "getServerIP", even when no value is set for it.
    record(name, {});
    std::lock_guard lock(mutex_);
    auto it = strings_.find(name);
    if (it == strings_.end()) return std::nullopt;
    return it->second;
}

std::optional<int> RecordingHostBridge::getAPKVersion() {
    record("getAPKVersion", {});
    std::lock_guard lock(mutex_);
    return version_;
}

void RecordingHostBridge::DownloadMessage(const std::string& first, const std::string& second, int flag) {
    // Arguments are kept as text, so a flag of 1 is recorded as a third argument "1".
    record("DownloadMessage", {first, second, std::to_string(flag)});
}

void RecordingHostBridge::ShowToastMessage(const std::string& text) { record("ShowToastMessage", {text}); }

void RecordingHostBridge::UMGameTest(const std::string& event, const std::string& label) {
    record("UMGameTest", {event, label});
}

void RecordingHostBridge::getGPSLocation() { record("getGPSLocation", {}); }

void RecordingHostBridge::record(std::string name, std::vector<std::string> args) {
    std::lock_guard lock(mutex_);
    calls_.push_back({std::move(name), std::move(args)});
}
