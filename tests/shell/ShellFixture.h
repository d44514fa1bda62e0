// A live shell for tests: the real director on the virtual clock, a temporary asset folder with a
// small language file, a key/value store of its own, a recording audio engine and host, captured
// log lines, and sprite frames of known sizes made in memory.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shell/bridge/RecordingHostBridge.h"
#include "stage/audio/RecordingAudio.h"
#include "stage/base/Types.h"

namespace stage {
class Node;
class Scene;
} // namespace stage

class ShellTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs `frames` frames of 1/60 s.
    void frames(int count = 1);
    // Runs frames until `seconds` of virtual time have passed.
    void advance(double seconds);
    // A tap (begin and end) at a design point, through the real touch dispatch.
    void tap(stage::Vec2 at);
    // Begin at `from`, one move and end at `to`.
    void drag(stage::Vec2 from, stage::Vec2 to);
    // The Back key.
    void back();
    // The world centre of a node's content.
    static stage::Vec2 centreOf(const stage::Node* node);

    // Log lines written since SetUp (or the last clearLog).
    const std::vector<std::string>& logLines() const { return *log_; }
    void clearLog() { log_->clear(); }
    // How many log lines are exactly `line`.
    int logCount(const std::string& line) const;
    // True when some log line contains `part`.
    bool logContains(const std::string& part) const;

    // Adds an in-memory frame of w × h points under `name` to the frame cache.
    static void addFrame(const std::string& name, int w, int h);
    // Writes the language file "lang/res_lang0.txt": texts by id, every other id an empty text.
    void writeLanguage(const std::map<int, std::string>& texts);
    // The asset folder and a scratch folder of this test.
    const std::string& assetRoot() const { return assetRoot_; }
    const std::string& scratch() const { return scratch_; }

    // Runs a new scene holding `node` and enters it.
    stage::Scene* runScene(stage::Node* node);

    std::shared_ptr<stage::RecordingAudio> audio_;
    RecordingHostBridge host_;

private:
    std::shared_ptr<std::vector<std::string>> log_ = std::make_shared<std::vector<std::string>>();
    std::string assetRoot_;
    std::string scratch_;
    std::string previousAssetRoot_;
};

// Every node in the tree under `root` (root included) that has this tag, in tree order.
std::vector<stage::Node*> nodesWithTag(stage::Node* root, int tag);
// Every node under `root` whose class name is `className`.
std::vector<stage::Node*> nodesOfClass(stage::Node* root, const std::string& className);
// Every text shown by labels under `root`, in tree order.
std::vector<std::string> textsUnder(stage::Node* root);
