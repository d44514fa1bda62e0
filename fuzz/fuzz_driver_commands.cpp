// Any bytes as the driver's standard input: lines of JSON commands (or anything else) read and
// answered by the headless driver of a started session, each answer one JSON line with "ok".
// Commands that write where the input says (shot), wait in real time (wait-net) or end the run
// (quit) are left out, and the time commands are kept short so one input stays quick.
#include "desktop/driver/Driver.h"
#include "desktop/host/HostSession.h"
#include "hexrig/protocol/BufferAssert.h"
#include "stage/base/Log.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

using kav::desktop::Driver;
using kav::desktop::HostSession;
using nlohmann::json;

void Quiet(const char*, const char*, const char*, int) {}

Driver& TheDriver() {
    static Driver* driver = [] {
        stage::setLogToStderr(false);
        std::string pattern = (std::filesystem::temp_directory_path() / "kav-fuzz-drive-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        kav::desktop::HostOptions options;
        options.dataDir = pattern;
        options.assetDir = kav::desktop::defaultAssetDir();
        options.accountUrl = "http://127.0.0.1:1/vskkavAccount/servlet/AccountServlet"; // nobody listens
        // Kept for the whole process and never taken down: at exit the engine's statics go first.
        auto* session = new HostSession(options, kav::desktop::Face::Drive);
        std::string error;
        if (!session->start({480, 800}, &error)) {
            std::fprintf(stderr, "driver session: %s\n", error.c_str());
            std::abort();
        }
        return new Driver(*session);
    }();
    return *driver;
}

// The line as the fuzz run may give it to the driver, or "" to leave it out.
std::string Tame(const std::string& line) {
    json c = json::parse(line, nullptr, false);
    if (c.is_discarded() || !c.is_object()) return line;
    auto it = c.find("cmd");
    if (it == c.end() || !it->is_string()) return line;
    const std::string name = it->get<std::string>();
    if (name == "shot" || name == "wait-net" || name == "quit") return {};
    auto clamp = [&](const char* field, double most) {
        auto f = c.find(field);
        if (f != c.end() && f->is_number() && f->get<double>() > most) *f = most;
    };
    if (name == "frames") clamp("n", 30);
    if (name == "advance") clamp("seconds", 0.5);
    if (name == "drag") clamp("steps", 10);
    return c.dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetBufferAssertSink(&Quiet);
    Driver& driver = TheDriver();
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    std::string input, line;
    while (std::getline(lines, line)) {
        std::string tame = Tame(line);
        if (!tame.empty()) input += tame + "\n";
    }
    std::istringstream in(input);
    std::ostringstream out;
    driver.run(in, out);

    // One answer line per command line, each a JSON object saying whether it went well.
    std::istringstream answers(out.str());
    while (std::getline(answers, line)) {
        json answer = json::parse(line, nullptr, false);
        if (answer.is_discarded() || !answer.is_object() || !answer.contains("ok") || !answer["ok"].is_boolean())
            __builtin_trap();
    }
    return 0;
}
