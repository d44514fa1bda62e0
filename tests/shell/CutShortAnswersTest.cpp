// Every built screen given an answer cut short: the answer is failed as a lost one (the failure
// box), and nothing of it is stored, shown, sent on or handed to the host. The same whole answers
// are acted on, so the table cannot pass by answering screens that ignore them.
#include "support/BuiltScreens.h"
#include "support/ScreenHarness.h"

#include "shell/text/LanguageResource.h"
#include "stage/text/Label.h"

namespace {

using builtscreens::AllBuiltScreens;
using builtscreens::BuiltScreen;

// What a player and the next start would see: the scene's tree (classes, tags, texts, frames not
// animated, visibility; overlays of the failure box and the waiting mask left out), the store on disk, the
// session, the requests sent and the host calls made.
struct Seen {
    const stage::Scene* scene = nullptr;
    std::string tree;
    std::string store;
    std::string session;
    size_t requests = 0;
    size_t hostCalls = 0;
    std::string box; // the message box's text

    bool operator==(const Seen&) const = default;
};

void Describe(const stage::Node* node, std::string& out, int depth) {
    if (node->tag() == BaseLayer::kMessageBoxTag || node->tag() == BaseLayer::kWaitingTag) return;
    // The frame of a running animation moves on by itself; any other frame is what a screen chose.
    const std::string frame = node->numberOfRunningActions() > 0 ? "(animated)" : node->inspectFrame();
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + node->className() + " #" + std::to_string(node->tag()) +
           (node->isVisible() ? "" : " hidden") + " '" + node->inspectText() + "' " + frame + "\n";
    for (const stage::Node* child : node->children()) Describe(child, out, depth + 1);
}

class CutShortAnswersTest : public entrytest::ScreenTest {
protected:
    Seen seen() {
        Seen s;
        s.scene = stage::Director::instance().runningScene();
        if (s.scene) Describe(s.scene, s.tree, 0);
        s.store = storeFileText();
        s.session = UserInfo::qelId + "|" + UserInfo::token + "|" + UserInfo::chatServerPost + "|" +
                    std::to_string(UserInfo::VIPLevel) + "|" + std::to_string(UserInfo::ModifyNum);
        s.requests = requestCount();
        s.hostCalls = host.calls().size();
        s.box = boxText();
        return s;
    }
    // The text of the failure box on the running screen (the front child of the scene, or the
    // overlay on top of it), or "" when none is shown.
    static std::string boxText() {
        stage::Scene* scene = stage::Director::instance().runningScene();
        stage::Node* box =
            entrytest::FindNode(scene, [](stage::Node* n) { return n->tag() == BaseLayer::kMessageBoxTag; });
        stage::Node* label =
            box ? entrytest::FindNode(box, [](stage::Node* n) { return dynamic_cast<stage::Label*>(n); }) : nullptr;
        return label ? label->inspectText() : std::string();
    }
    // A fresh run of the screen up to its waiting request, with a store as a returning player has it.
    bool reopen(const BuiltScreen& screen) {
        stage::Director::instance().reset();
        ScreenRig::resetSession();
        resetNet();
        stage::KeyValueStore::instance().apply({{"username", std::string("old_name")}, {"userSex", 1}});
        return screen.open(*this);
    }
};

// The answer's first `size` bytes; with `fixHeader` its total length says `size`, so only the
// screen's own reads can find the cut.
std::vector<uint8_t> Cut(const std::vector<uint8_t>& whole, size_t size, bool fixHeader) {
    std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    if (fixHeader && size >= 2) {
        part[0] = static_cast<uint8_t>(size >> 8);
        part[1] = static_cast<uint8_t>(size);
    }
    return part;
}

TEST_F(CutShortAnswersTest, EveryScreenFailsACutAnswerAndKeepsWhatItHad) {
    const std::string lost = LoadText(156);
    for (const BuiltScreen& screen : AllBuiltScreens()) {
        SCOPED_TRACE(screen.name);
        for (const std::vector<uint8_t>& whole : screen.answers()) {
            SCOPED_TRACE("answer " + std::to_string((whole.at(2) << 8) | whole.at(3)));
            // The whole answer is acted on.
            ASSERT_TRUE(reopen(screen)) << "the screen sent no request";
            const Seen before = seen();
            answer(whole);
            frames(2);
            EXPECT_NE(seen(), before) << "the whole answer changed nothing";

            // Cut anywhere with the header promising more; cut by its last byte with the header
            // saying so.
            struct Cutting {
                size_t size;
                bool fixHeader;
            };
            std::vector<Cutting> cuts;
            for (size_t size = 0; size < whole.size(); ++size) cuts.push_back({size, false});
            cuts.push_back({whole.size() - 1, true});
            for (const Cutting& cut : cuts) {
                SCOPED_TRACE(std::to_string(cut.size) + " of " + std::to_string(whole.size()) + " bytes" +
                             (cut.fixHeader ? ", header fixed" : ""));
                ASSERT_TRUE(reopen(screen));
                const Seen waiting = seen();
                answer(Cut(whole, cut.size, cut.fixHeader));
                frames(2);
                const Seen after = seen();
                EXPECT_EQ(after.scene, waiting.scene) << "the screen was left";
                EXPECT_EQ(after.tree, waiting.tree);
                EXPECT_EQ(after.store, waiting.store);
                EXPECT_EQ(after.session, waiting.session);
                EXPECT_EQ(after.requests, waiting.requests) << "nothing is sent on from a failed answer";
                EXPECT_EQ(after.hostCalls, waiting.hostCalls);
                const std::string shown = boxText();
                EXPECT_TRUE(shown == lost || (screen.failureText && shown == LoadText(screen.failureText))) << shown;
                if (HasFailure()) return; // one broken case says enough
            }
        }
    }
}

} // namespace
