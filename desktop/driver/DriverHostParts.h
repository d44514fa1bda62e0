// The driver commands that reach into the renderer, the text inputs and the host bridge.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kav::desktop {

class HostSession;

// Draws the running scene and the overlay into a 480 × 800 picture and writes it as PNG.
bool writeScreenshot(const std::string& path, std::string* error);
// Puts `text` into the focused edit box or text field, then presses Return.
bool typeIntoFocusedInput(const std::string& text, std::string* error);
// Appends the host-bridge calls since the last take ({"name":..,"args":[..]}) to `calls`.
bool takeHostCalls(HostSession& session, nlohmann::json& calls, std::string* error);
// Delivers one of the host's native notifications as the host would.
bool deliverHostCall(HostSession& session, const std::string& name, const std::vector<std::string>& args,
                     std::string* error);

} // namespace kav::desktop
