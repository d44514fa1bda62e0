// Reading the entry flow's answers: the server list's count is only an upper bound, records cut
// short are dropped, and every answer reads in the servers' field order.
#include <gtest/gtest.h>

#include <vector>

#include "hexrig/protocol/BufferAssert.h"
#include "hexrig/protocol/ReadBuffer.h"
#include "hexrig/protocol/WriteBuffer.h"
#include "scenes/entry/EntryAnswers.h"

namespace {

// Body bytes written field by field.
class Body {
public:
    // Big-endian here has to match the order Reader opens its buffer with. If only one of the two
    // changed, every multi-byte integer would come back with its bytes reversed.
    Body() : buffer_(4096, kEndianBig) {}
    Body& str(const char* s) {
        buffer_.Write(s);
        return *this;
    }
    Body& i32(int v) {
        buffer_.Write(v);
        return *this;
    }
    // The cast selects the one-byte Write. Passing the int straight through would write it as i32
    // does and shift every field behind it.
    Body& i8(int v) {
        buffer_.Write(static_cast<char>(v));
        return *this;
    }
    // One record in wire order. The state takes a single byte, so -1 has to be read back as a
    // signed value to equal kC.
    Body& server(int id, const char* name, const char* ip, int port, int state) {
        return i32(id).str(name).str(ip).i32(port).i8(state);
    }
    // Only adds to a counter that bytes() subtracts at the end, so the bytes always come off the
    // tail wherever cut() stands in the chain. It must not exceed what was written, or the end
    // pointer would lie before the start.
    Body& cut(uint32_t bytes) {
        cut_ += bytes;
        return *this;
    }
    // Copies the bytes out, so the result may outlive the temporary Body that each chain of calls
    // builds.
    std::vector<uint8_t> bytes() const {
        const unsigned char* data = buffer_.GetData();
        return {data, data + buffer_.GetPos() - cut_};
    }

private:
    WriteBuffer buffer_;
    uint32_t cut_ = 0;
};

// A read buffer holding a copy of `bytes`.
struct Reader {
    explicit Reader(const std::vector<uint8_t>& bytes) : buffer(0, kEndianBig) {
        // data() of an empty vector may be null, so the empty case passes the address of a real
        // byte together with a length of zero.
        static const unsigned char kNone = 0;
        buffer.Attach(bytes.empty() ? &kNone : bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    ReadBuffer buffer;
};

// The description doubles as the test's name. The expected list starts with the last server's
// slot, which is there even when nothing could be read.
struct ListCase {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<ServerListInfo> expected;
};

// Fills slot 0 when the body names no last server.
const ServerListInfo kEmpty{};
const ServerListInfo kA{1, "A", "10.0.0.1", 8080, 0};
const ServerListInfo kB{2, "B", "10.0.0.2", 8081, 1};
const ServerListInfo kC{3, "C", "10.0.0.3", 8082, -1};

class ServerListReadTest : public ::testing::TestWithParam<ListCase> {
protected:
    void SetUp() override {
        // Discards buffer assert reports while deliberately short bodies are read. TearDown
        // removes the sink again so that it does not stay in place for later tests.
        SetBufferAssertSink([](const char*, const char*, const char*, int) {});
    }
    void TearDown() override { SetBufferAssertSink(nullptr); }
};

// Whole lists are compared, so order and length count too. A count of 5 followed by three records
// must give four entries: slot 0 and the three that are there.
TEST_P(ServerListReadTest, ReadsTheRecordsThatAreThere) {
    const ListCase& c = GetParam();
    Reader in(c.bytes);
    EXPECT_EQ(ReadServerList(in.buffer), c.expected);
}

// Each body opens with the last server's id. An id of 0 stands alone and gives kEmpty, while 2 is
// followed by the rest of that record and gives kB. Then come the count and the records. Cutting
// one byte removes the state of B, and the whole record is dropped instead of being kept half
// filled.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerListReadTest,
    ::testing::Values(
        ListCase{"no last server, three servers",
                 Body()
                     .i32(0)
                     .i32(3)
                     .server(1, "A", "10.0.0.1", 8080, 0)
                     .server(2, "B", "10.0.0.2", 8081, 1)
                     .server(3, "C", "10.0.0.3", 8082, -1)
                     .bytes(),
                 {kEmpty, kA, kB, kC}},
        ListCase{"a last server",
                 Body().server(2, "B", "10.0.0.2", 8081, 1).i32(1).server(1, "A", "10.0.0.1", 8080, 0).bytes(),
                 {kB, kA}},
        ListCase{"a huge count with two records",
                 Body()
                     .i32(0)
                     .i32(0x7FFFFFFF)
                     .server(1, "A", "10.0.0.1", 8080, 0)
                     .server(2, "B", "10.0.0.2", 8081, 1)
                     .bytes(),
                 {kEmpty, kA, kB}},
        ListCase{"a count of 5 with three records",
                 Body()
                     .i32(0)
                     .i32(5)
                     .server(1, "A", "10.0.0.1", 8080, 0)
                     .server(2, "B", "10.0.0.2", 8081, 1)
                     .server(3, "C", "10.0.0.3", 8082, -1)
                     .bytes(),
                 {kEmpty, kA, kB, kC}},
        ListCase{"a negative count", Body().i32(0).i32(-4).server(1, "A", "10.0.0.1", 8080, 0).bytes(), {kEmpty}},
        ListCase{
            "the last record cut short",
            Body().i32(0).i32(2).server(1, "A", "10.0.0.1", 8080, 0).server(2, "B", "10.0.0.2", 8081, 1).cut(1).bytes(),
            {kEmpty, kA}},
        ListCase{"nothing at all", Body().bytes(), {kEmpty}}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "a last server" becomes
        // "a_last_server". Descriptions must still differ after this replacement, because names
        // within a suite have to be unique.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(EntryAnswersTest, EachAnswerReadsInTheServersOrder) {
    {
        // Neighbouring fields of the same type get different values, so reading them in the wrong
        // order fails the test.
        std::vector<uint8_t> b = Body().i32(7).str("first").str("second").bytes();
        Reader in(b);
        UpdateCheckAnswer a = ReadUpdateCheckAnswer(in.buffer);
        EXPECT_EQ(a.newestVersion, 7);
        EXPECT_EQ(a.firstText, "first");
        EXPECT_EQ(a.secondText, "second");
    }
    {
        // The server list comes last, behind four strings: no last server, a count of one, then
        // the record.
        std::vector<uint8_t> b =
            Body().str("q").str("name").str("pw").str("tok").i32(0).i32(1).server(1, "A", "10.0.0.1", 8080, 0).bytes();
        Reader in(b);
        QuickRegistrationAnswer a = ReadQuickRegistrationAnswer(in.buffer);
        EXPECT_EQ(a.qelId, "q");
        EXPECT_EQ(a.userName, "name");
        EXPECT_EQ(a.password, "pw");
        EXPECT_EQ(a.token, "tok");
        EXPECT_EQ(a.servers, (std::vector<ServerListInfo>{kEmpty, kA}));
    }
    {
        // The 1 is a single byte. Read as a four-byte integer it would swallow three bytes of the
        // following zero and give 0x01000000.
        std::vector<uint8_t> b = Body().str("q").str("tok").i8(1).i32(0).i32(0).bytes();
        Reader in(b);
        LoginAnswer a = ReadLoginAnswer(in.buffer);
        EXPECT_EQ(a.qelId, "q");
        EXPECT_EQ(a.token, "tok");
        EXPECT_EQ(a.modifyNum, 1);
        EXPECT_EQ(a.servers, std::vector<ServerListInfo>{kEmpty});
    }
    {
        // Two single bytes come before the four-byte port, so a wrong width for either would also
        // spoil the port.
        std::vector<uint8_t> b = Body().i8(1).i8(3).i32(9001).bytes();
        Reader in(b);
        VerifyAnswer a = ReadVerifyAnswer(in.buffer);
        EXPECT_EQ(a.hasCharacter, 1);
        EXPECT_EQ(a.vipLevel, 3);
        EXPECT_EQ(a.supportPort, 9001);
    }
}

} // namespace
