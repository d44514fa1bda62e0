// The headless driver: the game without a window on a virtual clock, driven by one JSON command a
// line; every command gets one JSON answer line ({"ok":true,...} or {"ok":false,"error":"..."}).
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/driver/LogCapture.h"
#include "stage/render/Renderer.h"

namespace kav::desktop {

class HostSession;

class Driver {
public:
    // Drives the game of a started session; captures the log from now on.
    explicit Driver(HostSession& session);
    ~Driver();

    // Reads commands until end of input or `quit`; returns the exit code (0).
    int run(std::istream& in, std::ostream& out);
    // Answers one command line.
    nlohmann::json handleLine(const std::string& line);
    bool quitRequested() const { return quit_; }

    // One frame of 1/60 s through the director, drawn through a renderer that only walks the tree.
    void runFrame();

private:
    struct Command {
        const char* name;
        nlohmann::json (Driver::*run)(const nlohmann::json&);
    };
    static const std::vector<Command>& commands();

    nlohmann::json handle(const nlohmann::json& command);
    nlohmann::json frames(const nlohmann::json& c);
    nlohmann::json advance(const nlohmann::json& c);
    nlohmann::json touch(const nlohmann::json& c);
    nlohmann::json touchDown(const nlohmann::json& c);
    nlohmann::json touchMove(const nlohmann::json& c);
    nlohmann::json touchUp(const nlohmann::json& c);
    nlohmann::json tap(const nlohmann::json& c);
    nlohmann::json drag(const nlohmann::json& c);
    nlohmann::json back(const nlohmann::json& c);
    nlohmann::json background(const nlohmann::json& c);
    nlohmann::json foreground(const nlohmann::json& c);
    nlohmann::json type(const nlohmann::json& c);
    nlohmann::json erase(const nlohmann::json& c);
    nlohmann::json submit(const nlohmann::json& c);
    nlohmann::json tree(const nlohmann::json& c);
    nlohmann::json shot(const nlohmann::json& c);
    nlohmann::json log(const nlohmann::json& c);
    nlohmann::json host(const nlohmann::json& c);
    nlohmann::json hostCall(const nlohmann::json& c);
    nlohmann::json audio(const nlohmann::json& c);
    nlohmann::json store(const nlohmann::json& c);
    nlohmann::json net(const nlohmann::json& c);
    nlohmann::json waitNet(const nlohmann::json& c);
    nlohmann::json quit(const nlohmann::json& c);

    HostSession& session_;
    LogCapture log_;
    stage::NullRenderer nullRenderer_;
    bool quit_ = false;
};

} // namespace kav::desktop
