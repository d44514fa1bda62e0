// Loopback client and fixture for the server tests.
#include "ServerTestSupport.h"

#include "hexrig/protocol/BufferAssert.h"
#include "hexrig/protocol/SendPackage.h"

#include <httplib.h>

#include <mutex>
#include <random>

namespace kav::server::testing {
namespace {

// Builds request packets, posts them over loopback HTTP to the account, game or support server,
// and decodes the answers for the tests. ServerFixture gives each test a data folder and a
// ServerHost of its own; send() joins packet() and postRaw(), and the register, login and
// character helpers are built on send(). A Login carries the id and token from those answers into
// the fields of later requests.
std::mutex logMutex;

// Malformed packets are part of the tests; keep the buffers' reports out of the output.
void quietBufferAssert(const char*, const char*, const char*, int) {}

} // namespace

std::vector<uint8_t> packet(int command, const std::vector<Field>& fields) {
    SendPackage p(64, kEndianBig);
    p.SetCommand(short(command));
    WriteBuffer* b = p.GetBuffer();
    for (const Field& f : fields) {
        // The field's kind picks the overload of Write, and so how many bytes go out. The casts
        // matter: without them each number would be written in the width of f.number.
        switch (f.kind) {
        case Field::String: b->Write(f.text.c_str()); break;
        case Field::Char: b->Write(char(f.number)); break;
        case Field::Short: b->Write(short(f.number)); break;
        case Field::Int: b->Write(int(f.number)); break;
        }
    }
    EXPECT_TRUE(p.IsComplete());
    const unsigned char* data = p.GetData();
    // Copied out because the package, and its buffer with it, ends with this function.
    return std::vector<uint8_t>(data, data + p.GetDataSize());
}

std::unique_ptr<RecvPackage> HttpAnswer::package() const {
    return std::make_unique<RecvPackage>(body.data(), uint32_t(body.size()), kEndianBig);
}

ServerList readServerList(ReadBuffer& in) {
    ServerList list;
    list.last.id = in.GetInt();
    // An id of 0 means there is no last server, and its name, address, port and state are then
    // absent. Reading them anyway would shift all that follows.
    if (list.last.id != 0) {
        list.last.name = in.GetString();
        list.last.ip = in.GetString();
        list.last.port = in.GetInt();
        list.last.state = in.GetChar();
    }
    int count = in.GetInt();
    // The count comes from the answer, so the loop also stops at the first failed read; a wrong
    // large count cannot keep it adding entries.
    for (int i = 0; i < count && !in.HasFailed(); ++i) {
        ServerEntry e;
        e.id = in.GetInt();
        e.name = in.GetString();
        e.ip = in.GetString();
        e.port = in.GetInt();
        e.state = in.GetChar();
        list.servers.push_back(e);
    }
    EXPECT_FALSE(in.HasFailed()) << "server list does not decode";
    return list;
}

void ServerFixture::SetUp() {
    SetBufferAssertSink(quietBufferAssert);
    std::random_device rd;
    // A random name keeps test runs that share the temporary folder apart.
    dataDir = std::filesystem::temp_directory_path() /
              ("kav-server-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    config.dataDir = dataDir.string();
    config.fightSeed = 12345;
    // Read at each call, so a test can move the time while the servers run.
    config.clock = [this] { return now.load(); };
    config.log = [this](std::string_view line) {
        // Log lines may come from several server threads at once, and logLines is a plain
        // container.
        std::lock_guard<std::mutex> lock(logMutex);
        logLines.emplace_back(line);
    };
    startServers();
}

void ServerFixture::TearDown() {
    // The servers go first, so that nothing has the database open when its folder is removed. The
    // error code keeps a failed removal from throwing.
    stopServers();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    SetBufferAssertSink(nullptr);
}

void ServerFixture::startServers() {
    // Config and data folder outlive the host, so a test can stop the servers and start them again
    // on the same data.
    host = std::make_unique<ServerHost>(config);
    std::string error;
    ASSERT_TRUE(host->start(&error)) << error;
}

void ServerFixture::stopServers() { host.reset(); }

HttpAnswer ServerFixture::postRaw(Target target, const std::string& body) {
    int port = target == Target::Account ? host->accountPort()
               : target == Target::Game  ? host->gamePort()
                                         : host->supportPort();
    const char* path = target == Target::Account ? kAccountPath : target == Target::Game ? kGamePath : kSupportPath;
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    HttpAnswer answer;
    // With no answer at all the status keeps its initial value and the body stays empty, so the
    // caller has to check httpStatus.
    if (auto res = client.Post(path, body, "application/octet-stream")) {
        answer.httpStatus = res->status;
        answer.body.assign(res->body.begin(), res->body.end());
    }
    return answer;
}

std::unique_ptr<RecvPackage> ServerFixture::send(Target target, int command, const std::vector<Field>& fields) {
    std::vector<uint8_t> bytes = packet(command, fields);
    HttpAnswer answer = postRaw(target, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(answer.httpStatus, 200) << "command " << command;
    return answer.package();
}

Login ServerFixture::quickRegister() {
    auto answer = send(Target::Account, 1, {str("0"), str("0"), str("test-channel")});
    Login who;
    EXPECT_EQ(answer->GetCommand(), 2);
    EXPECT_EQ(answer->GetStatus(), 0);
    ReadBuffer& in = *answer->GetBuffer();
    // Read in the order the server writes them; the server list follows and is read too, so that a
    // bad one fails here.
    who.qelId = in.GetString();
    who.userName = in.GetString();
    who.password = in.GetString();
    who.token = in.GetString();
    readServerList(in);
    EXPECT_FALSE(in.HasFailed());
    return who;
}

Login ServerFixture::login(const std::string& userName, const std::string& password, int* status) {
    auto answer = send(Target::Account, 3, {str("0"), str("0"), str(userName), str(password)});
    EXPECT_EQ(answer->GetCommand(), 4);
    Login who;
    who.userName = userName;
    who.password = password;
    // Handed out before the early return, so a test can expect a refusal. The Login then holds
    // only the name and password given, with no id or token.
    if (status) *status = answer->GetStatus();
    if (answer->GetStatus() != 0) return who;
    ReadBuffer& in = *answer->GetBuffer();
    who.qelId = in.GetString();
    who.token = in.GetString();
    who.modifyNum = in.GetChar();
    readServerList(in);
    EXPECT_FALSE(in.HasFailed());
    return who;
}

void ServerFixture::createCharacter(const Login& who, const std::string& name, int sex) {
    // The session is verified on the game server before the character is created. Answers carry
    // the command plus 1000. A failed ASSERT leaves only this function, and the calling test goes
    // on.
    auto verify = send(Target::Game, 120, registrationFields(who, {i32(1)}));
    ASSERT_EQ(verify->GetCommand(), 1120);
    ASSERT_EQ(verify->GetStatus(), 0);
    auto created = send(Target::Game, 121, registrationFields(who, {i32(1), str(name), chr(sex), i32(sex)}));
    ASSERT_EQ(created->GetCommand(), 1121);
    ASSERT_EQ(created->GetStatus(), 0) << name;
}

std::vector<Field> ServerFixture::registrationFields(const Login& who, std::vector<Field> more) {
    // Registration commands begin with two "0" strings before the id and token, while
    // sessionFields() starts with the id at once.
    std::vector<Field> fields{str("0"), str("0"), str(who.qelId), str(who.token)};
    fields.insert(fields.end(), more.begin(), more.end());
    return fields;
}

std::vector<Field> ServerFixture::sessionFields(const Login& who, std::vector<Field> more) {
    std::vector<Field> fields{str(who.qelId), str(who.token)};
    fields.insert(fields.end(), more.begin(), more.end());
    return fields;
}

} // namespace kav::server::testing
