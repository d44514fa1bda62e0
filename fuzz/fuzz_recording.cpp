// Any bytes as a recorded session file (a tester's file is outside input): read it, take the
// options a replay would run with, decode every body, and mask a password in the bytes themselves.
#include "desktop/Options.h"
#include "desktop/replay/RecordingFormat.h"
#include "desktop/replay/SessionReplayer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kav::desktop;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<Recording> recording = parseRecording(text, "fuzz.jsonl", &error);
    if (!recording) {
        if (error.empty()) std::abort(); // a refusal always says why
    } else {
        HostOptions given;
        HostOptions options = replayOptions(*recording, given);
        if (!given.live && options.embedded) std::abort(); // a replay never starts servers of its own
        for (const nlohmann::json& line : recording->lines) {
            if (line.contains("body") && line["body"].is_string()) (void)fromHex(line["body"].get<std::string>());
        }
    }
    SecretMask mask;
    mask.add(text.substr(0, 6));
    std::vector<uint8_t> masked = mask.apply(std::vector<uint8_t>(data, data + size));
    if (masked.size() != size) std::abort(); // masking keeps every length
    return 0;
}
