// A host that plays nothing: it records every call the game makes (method name and arguments) and
// answers from values set beforehand. The tests and the headless driver install it.
#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/bridge/HostBridge.h"

class RecordingHostBridge final : public HostBridge {
public:
    // One call into the host: the host method's name ("ShowToastMessage") and its arguments as text
    // (numbers in decimal).
    struct Call {
        std::string name;
        std::vector<std::string> args;
        bool operator==(const Call&) const = default;
    };

    // The answer of the string method `name` (unset: the method is missing).
    void setStringValue(const std::string& name, std::optional<std::string> value);
    // The answer of getAPKVersion (unset: the method is missing).
    void setAPKVersion(std::optional<int> version);

    // Every call so far, oldest first.
    std::vector<Call> calls() const;
    // The calls since the last take, oldest first; forgets them.
    std::vector<Call> takeCalls();
    // The calls so far named `name`.
    std::vector<Call> callsNamed(const std::string& name) const;

    std::optional<std::string> getStringValue(const std::string& name) override;
    std::optional<int> getAPKVersion() override;
    void DownloadMessage(const std::string& first, const std::string& second, int flag) override;
    void ShowToastMessage(const std::string& text) override;
    void UMGameTest(const std::string& event, const std::string& label) override;
    void getGPSLocation() override;

private:
    void record(std::string name, std::vector<std::string> args);

    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    size_t taken_ = 0;
    std::map<std::string, std::string> strings_;
    std::optional<int> version_;
};
