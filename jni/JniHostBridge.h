// The host bridge of the phone: each call is a static method of the Java class "org/qv/kav/kav".
// A missing method, or one that throws, gives the "method missing" answer (the exception is logged
// and cleared); every local reference is released after the call.
#pragma once
#include "shell/bridge/HostBridge.h"

class JniHostBridge final : public HostBridge {
public:
    std::optional<std::string> getStringValue(const std::string& name) override;
    std::optional<int> getAPKVersion() override;
    void DownloadMessage(const std::string& first, const std::string& second, int flag) override;
    void ShowToastMessage(const std::string& text) override;
    void UMGameTest(const std::string& event, const std::string& label) override;
    void getGPSLocation() override;
};
