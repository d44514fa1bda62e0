// A recorded session is a text file of JSON lines in the driver's own command language:
//
//   {"cmd":"session", "format":1, "seed":..., "wallClock":..., "accountUrl":..., "store":{...}, ...}
//   {"cmd":"frames","n":37}                         frames of 1/60 s that passed between events
//   {"cmd":"touch-down","x":..,"y":..} / touch-move / touch-up, {"cmd":"back"},
//   {"cmd":"type","text":".."}, {"cmd":"erase"}, {"cmd":"submit"}
//   {"cmd":"request","n":0,"url":..,"body":"<hex>"} what the game sent, in the order it sent it
//   {"cmd":"answer","n":0,"ok":true,"http":200,"error":"","body":"<hex>"}
//                                                   the answer, placed where the game received it
//
// Passwords never appear in clear: each password the session handled (the remembered one, one
// typed into a password box, one an answer handed out) is replaced by as many '*' in every body,
// typed text into a password box is recorded as '*' too, and the store's sealed entries keep only
// their length. A replay therefore logs in with the stand-in password against the recorded answers.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kav::desktop {

constexpr int kRecordingFormat = 1;
// The stand-in character of a masked password.
constexpr char kPasswordStandIn = '*';

// The bytes of lower-case or upper-case hexadecimal; nothing when it is not hexadecimal.
std::optional<std::vector<uint8_t>> fromHex(const std::string& hex);

// The passwords a recording must not hold, and their replacement in bytes.
class SecretMask {
public:
    // Passwords shorter than this are not searched for (they would match ordinary bytes).
    static constexpr size_t kShortest = 4;
    void add(const std::string& secret);
    // `bytes` with every occurrence of every secret replaced by as many stand-in characters.
    std::vector<uint8_t> apply(std::vector<uint8_t> bytes) const;

private:
    std::vector<std::string> secrets_;
};

} // namespace kav::desktop
