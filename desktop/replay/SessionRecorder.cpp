// The session recorder.
#include "desktop/replay/SessionRecorder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "desktop/host/RecordingHttpClient.h"
#include "stage/crypto/SecretStore.h"
#include "stage/services/KeyValueStore.h"
#include "stage/ui/EditBox.h"
#include "stage/ui/TextInput.h"

namespace kav::desktop {
using nlohmann::json;

namespace {

// Turns a running session's input and HTTP traffic into JSON lines, with the passwords it learns
// of masked on the way. describeStart must come before begin, which moves the prepared start line
// out. Until then write keeps finished lines in memory, and afterwards it puts the frames still
// owed ahead of each event. The nested client feeds request and answer, which first gather new
// passwords from the focused box or the store into the shared mask and then mask the body.
// sealedSeen_ keeps a sealed value from being opened twice.
bool looksSealed(const std::string& value) { return value.rfind("sb1:", 0) == 0; }

// Null when nothing is focused, when the focused input is no EditBox, or when the box is not a
// password box; the cast passes a null pointer through.
stage::EditBox* focusedPasswordBox() {
    auto* box = dynamic_cast<stage::EditBox*>(stage::TextInput::focused());
    return box && box->inputFlag() == stage::EditBoxInputFlag::Password ? box : nullptr;
}

} // namespace

// Passes every request on and records it, and each answer as the game receives it.
class SessionRecorder::Client final : public stage::HttpClient {
public:
    Client(SessionRecorder& recorder, std::shared_ptr<stage::HttpClient> inner)
        : recorder_(recorder), inner_(std::move(inner)), alive_(recorder.alive_) {}

    void post(stage::HttpRequest request, stage::HttpCompletion done) override {
        // Numbers count from 0 in sending order, and the replay counts its own requests the same
        // way to pair them with these lines.
        const int n = next_++;
        // Recorded before it is passed on: the request is moved away below, and an answer that
        // came at once would otherwise be written ahead of its request.
        recorder_.request(n, request);
        SessionRecorder* recorder = &recorder_;
        std::weak_ptr<bool> alive = alive_;
        inner_->post(std::move(request), [recorder, alive, n, done = std::move(done)](const stage::HttpResponse& r) {
            if (done) done(r);
            // Written after the game has handled it: a password the answer handed out is sealed
            // into the store by then, and joins the mask before the answer is written.
            if (!alive.expired()) recorder->answer(n, r);
        });
    }
    int pending() const override { return inner_->pending(); }

private:
    SessionRecorder& recorder_;
    std::shared_ptr<stage::HttpClient> inner_;
    std::shared_ptr<bool> alive_;
    int next_ = 0;
};

// Frames that ran after the last event are still only a count, so they are written before the file
// closes.
SessionRecorder::~SessionRecorder() {
    finish();
    if (file_) std::fclose(file_);
}

bool SessionRecorder::open(const std::string& path, std::string* error) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        if (error) *error = "cannot write the recording " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    return true;
}

// Plain booleans, numbers and strings are copied as they are. A sealed string is opened for the
// mask and becomes an object with its length, so a sealed password of 8 bytes is stored as
// {"sealed":8}; one that cannot be opened gets length 0.
void SessionRecorder::describeStart(json session, const std::string& storeText, stage::SecretStore* secrets) {
    json store = json::object();
    for (const auto& [key, value] : stage::KeyValueStore::parse(storeText)) {
        if (const bool* b = std::get_if<bool>(&value)) {
            store[key] = *b;
        } else if (const int* i = std::get_if<int>(&value)) {
            store[key] = *i;
        } else {
            const std::string& text = std::get<std::string>(value);
            if (!looksSealed(text)) {
                store[key] = text;
                continue;
            }
            // Marked as seen even when it cannot be opened, so noteStoredSecrets does not try the
            // same text again.
            sealedSeen_.push_back(text);
            std::optional<std::string> plain = secrets ? secrets->open(text) : std::nullopt;
            if (plain) mask_.add(*plain);
            // Only the length: the replay seals as many stand-in characters under its own key.
            store[key] = {{"sealed", plain ? plain->size() : 0}};
        }
    }
    session["store"] = std::move(store);
    start_ = std::move(session);
}

void SessionRecorder::begin(const std::string& accountUrl) {
    start_["cmd"] = "session";
    start_["format"] = kRecordingFormat;
    start_["accountUrl"] = accountUrl;
    // Set before the write, which would otherwise put the start line among the held ones.
    begun_ = true;
    write(std::move(start_));
    // Held lines are already finished text and go out directly after the start line. Frames
    // counted before this point come later, ahead of the next line that write puts out.
    for (const std::string& line : held_) {
        if (file_) std::fprintf(file_, "%s\n", line.c_str());
    }
    held_.clear();
    if (file_) std::fflush(file_);
}

std::shared_ptr<stage::HttpClient> SessionRecorder::wrap(std::shared_ptr<stage::HttpClient> inner) {
    return std::make_shared<Client>(*this, std::move(inner));
}

void SessionRecorder::touch(const char* phase, stage::Vec2 at) {
    write({{"cmd", std::string("touch-") + phase}, {"x", at.x}, {"y", at.y}});
}

void SessionRecorder::back() { write({{"cmd", "back"}}); }

void SessionRecorder::background() { write({{"cmd", "background"}}); }

void SessionRecorder::foreground() { write({{"cmd", "foreground"}}); }

void SessionRecorder::typed(const std::string& text) {
    if (focusedPasswordBox()) {
        write({{"cmd", "type"}, {"text", std::string(text.size(), kPasswordStandIn)}});
        // The mask takes the whole text of the box, not just the piece typed now, which is why the
        // text must already be in it.
        noteFocusedPassword();
    } else {
        write({{"cmd", "type"}, {"text", text}});
    }
}

void SessionRecorder::erased() {
    write({{"cmd", "erase"}});
    noteFocusedPassword();
}

void SessionRecorder::submitted() {
    noteFocusedPassword();
    write({{"cmd", "submit"}});
}

void SessionRecorder::noteFocusedPassword() {
    if (stage::EditBox* box = focusedPasswordBox()) mask_.add(box->text());
}

// Looks through the live store for sealed values not met before and adds their plain text to the
// mask. A password sealed again under a different text counts as new and is opened once more.
// Without a shared secret store nothing is added.
void SessionRecorder::noteStoredSecrets() {
    // The session's own store, under the same key as the one the start was read with.
    stage::SecretStore* secrets = stage::SecretStore::shared();
    if (!secrets) return;
    for (const auto& [key, value] : stage::KeyValueStore::instance().entries()) {
        const std::string* text = std::get_if<std::string>(&value);
        if (!text || !looksSealed(*text)) continue;
        if (std::find(sealedSeen_.begin(), sealedSeen_.end(), *text) != sealedSeen_.end()) continue;
        sealedSeen_.push_back(*text);
        if (std::optional<std::string> plain = secrets->open(*text)) mask_.add(*plain);
    }
}

// Both sources are read before the body is masked, so a password typed or stored just before
// sending is already covered in this very request.
void SessionRecorder::request(int n, const stage::HttpRequest& request) {
    noteFocusedPassword();
    noteStoredSecrets();
    write({{"cmd", "request"}, {"n", n}, {"url", request.url}, {"body", toHex(mask_.apply(request.body))}});
}

void SessionRecorder::answer(int n, const stage::HttpResponse& response) {
    noteStoredSecrets();
    write({{"cmd", "answer"},
           {"n", n},
           {"ok", response.succeeded},
           {"http", response.httpStatus},
           {"error", response.errorText},
           {"body", toHex(mask_.apply(response.body))}});
}

void SessionRecorder::end(json tree) { write({{"cmd", "end"}, {"tree", std::move(tree)}}); }

// Turns the frames since the last line into one entry: with 137 done and 100 written it writes n
// 37. Nothing is written before begin or when no frame is owed, so calling it again is harmless.
void SessionRecorder::finish() {
    if (!begun_ || framesDone_ == framesWritten_) return;
    json frames = {{"cmd", "frames"}, {"n", framesDone_ - framesWritten_}};
    framesWritten_ = framesDone_;
    if (file_) {
        std::fprintf(file_, "%s\n", frames.dump().c_str());
        std::fflush(file_);
    }
}

void SessionRecorder::write(json line) {
    if (!begun_) {
        // The line is kept as text. Bytes that are not valid UTF-8 are replaced in the dump, where
        // the default setting would throw.
        held_.push_back(line.dump(-1, ' ', false, json::error_handler_t::replace));
        return;
    }
    // The owed frames go first, so a replay reaches the same frame before it meets the event. The
    // start line is exempt because it must be the first in the file.
    if (line["cmd"] != "session") finish();
    if (!file_) return;
    std::fprintf(file_, "%s\n", line.dump(-1, ' ', false, json::error_handler_t::replace).c_str());
    std::fflush(file_);
}

} // namespace kav::desktop
