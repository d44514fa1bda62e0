// A newcomer's way into the game on the driven program, one screen at a time: the logo and its
// update check, quick registration on the login screen, the first server of the list, a new
// character, the server's notice, and the hub. Each step checks that its screen runs and what it
// sent and received; call them under ASSERT_NO_FATAL_FAILURE.
#pragma once
#include <memory>
#include <string>

#include "KavDrive.h"

namespace e2e {

// What the newcomer got on the way.
struct Newcomer {
    std::string userName;      // from the quick registration answer
    std::string password;      // from the quick registration answer
    std::string serverName;    // the first server of the answer's list
    std::string serverAddress; // its "http://ip:port/"
    std::string nickName;      // the name the server proposed for the character
};

// Whether the steps take their screenshots (e2e-entry-1-logo.png to e2e-entry-6-hub.png).
struct EntryShots {
    bool shots = false;
};

// From the first frame: the logo screen stays while it fades in, even once the update check has
// been answered, then the login screen takes over.
void passLogo(KavDrive& kav, const EntryShots& s);
// On the login screen: quick registration; the server list follows with the new account.
void quickRegister(KavDrive& kav, Newcomer& who, const EntryShots& s);
// On the server list: the first row (the server `who` names); the account is checked on that
// game server.
void chooseFirstServer(KavDrive& kav, const Newcomer& who);
// On the character form (shown with a proposed name): the right portrait, then OK.
void createCharacter(KavDrive& kav, Newcomer& who, const EntryShots& s);
// The notice the hub shows on the first visit of a run, closed with its back button: the hub runs.
void closeNoticeToHub(KavDrive& kav, const EntryShots& s);
// All of the above on a fresh data folder, ending on the hub.
void enterHubAsNewcomer(KavDrive& kav, Newcomer& who, const EntryShots& s = {});
// On a program started again on the data folder of an earlier run: the logo, the login with the
// remembered account, the first server (whose address `who` takes from the login's answer: the
// embedded servers listen on new ports in every run), the notice, ending on the hub.
void enterHubAsReturningPlayer(KavDrive& kav, Newcomer& who);
// A player who has been through the first session: registers on a fresh `dataDir` in one run of the
// program, quits, and starts again; `kav` is the second run, on the hub. Tests of a feature start
// here rather than as a newcomer, whom the hub greets differently. With an account URL both runs
// play against those servers instead of embedded ones.
void enterHubAsPlayer(std::unique_ptr<KavDrive>& kav, const std::string& dataDir, Newcomer& who,
                      const std::string& accountUrl = "");

// The completion of `command` among `events` with status 0; records a failure and gives null otherwise.
const json* expectAnswered(const std::vector<json>& events, int command);
// The request of `command` among `events`, sent to a loopback address; records a failure and
// gives null otherwise.
const json* expectSent(const std::vector<json>& events, int command);

} // namespace e2e
