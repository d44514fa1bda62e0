// The main hub: the village from which every feature is reached through its buildings, its bottom
// bar and its pop-up lists; a fighter walking and talking; the tournament winner; the scrolling
// broadcast banner. It fetches the server's notice once per run and the broadcast whenever its
// cached copy is older than five minutes, and asks before the Back key quits the game.
#pragma once
#include <string>
#include <vector>

#include "shell/layers/BaseLayer.h"

class RecvPackage;
enum class HubDestination;
struct HubDestinationArgs;

namespace stage {
class Label;
class Menu;
class Sprite;
} // namespace stage

class MainLayer : public BaseLayer {
public:
    // Child tags of the open pop-up list and of the broadcast banner.
    static constexpr int kListTag = 10001;
    static constexpr int kBannerTag = 10002;
    // The invisible button over the winner's name.
    static constexpr int kWinnerButtonTag = 17;
    // Game server commands and their answers.
    static constexpr short kNoticeCommand = 19;
    static constexpr short kNoticeAnswer = 1019;
    static constexpr short kBroadcastCommand = 6;
    static constexpr short kBroadcastAnswer = 1006;
    // A cached broadcast is shown again for this many seconds.
    static constexpr double kBroadcastCacheSeconds = 300;
    // Hub states besides the pop-up list's (1 or more).
    static constexpr int kStateIdle = 0;
    static constexpr int kStateQuitting = -1;
    static constexpr int kStateOverlay = -2; // an overlay of the hub has the Back key

    static bool islogin;           // the notice has not yet been fetched in this run
    static std::string m_redioinf; // the cached broadcast text
    static double m_time;          // when it was cached (seconds, wall clock)
    static std::string WinerName;  // the tournament winner's name; "0": none
    static std::string WinerID;    // the winner's user id
    static bool isAwardExist;      // the award flag of the last broadcast

    static MainLayer* create();
    // Reloads text table 0, lays out the hub and enables the Back key; logs "all init finish, start main".
    bool init() override;
    // Logs "end main".
    ~MainLayer() override;
    // The notice on the first hub of the run; afterwards the broadcast, from the cache while it is fresh.
    void onEnter() override;
    // Not claimed.
    bool onTouchBegan(stage::Touch* touch) override;
    // By the hub state: the quit question, closing the list, quitting, or back to idle.
    void onBackKey() override;

    // A feature button by its tag: a new screen, a pop-up list, the notice or the winner's role.
    virtual void toNewLayerMenu(stage::Ref* sender);
    // Opens a pop-up list of the frames `pictures`, entries tagged from `firstTag`.
    virtual void ListLayer(const std::vector<std::string>& pictures, int firstTag);
    // An entry of a pop-up list by its tag; the list's back entry and its closing strips act as Back.
    virtual void ListLayerMenu(stage::Ref* sender);
    // OK of the quit question: the game ends.
    virtual void QuitGame(stage::Ref* sender);
    // The walker's cycle from its start.
    virtual void startkavacts();
    // Plays the walker's frames from `start` (see the cycle in the source) and goes on to the next step.
    virtual void kavacts(int start);
    // The walker says a random line of texts 374 to 386.
    virtual void beginSpeek();
    // The walker falls silent and walks on.
    virtual void endSpeek();
    // Lays out the hub.
    virtual void loadGameResource();

    // Shows the broadcast banner with `text`, replacing the one shown.
    void printfNoticeInf(const std::string& text);
    // Command 19 (the notice) and command 6 (the broadcast) to the game server.
    void sendNoticeReq();
    void sendRedioReq();
    // Answers 1019 and 1006.
    void httpResponseCallback(int code, RecvPackage* package);

    int hubState() const { return m_state; }
    stage::Sprite* walker() const { return m_walker; }
    stage::Label* speechLabel() const { return m_speech; }
    stage::Label* winnerLabel() const { return m_winner; }
    int walkEndFrame() const { return m_walkEnd; }

private:
    // Opens the destination's screen in place of the hub, or says it is not in this build.
    void replaceWith(HubDestination destination, const HubDestinationArgs& args);
    // Lays the destination's overlay over the hub; false (and the message) when it is not in this build.
    bool addOverlay(HubDestination destination, const HubDestinationArgs& args);
    void showUnavailable();
    // The winner's name in red with the invisible button over it (replacing an earlier one).
    void showWinner();
    void onBroadcastAnswer(RecvPackage* package);
    void onNoticeAnswer(RecvPackage* package);
    void removeList();

    stage::Size m_size;
    int m_state = kStateIdle;
    stage::Sprite* m_walker = nullptr;
    stage::Label* m_speech = nullptr;
    stage::Label* m_winner = nullptr;
    stage::Menu* m_winnerMenu = nullptr;
    int m_walkEnd = 29;
};
