// Packets: the header layout of requests and answers, the room a request's fields may take, and
// answers too short for their header.
#include "ProtocolTestUtil.h"
#include "hexrig/protocol/RecvPackage.h"
#include "hexrig/protocol/RequestPackage.h"
#include "hexrig/protocol/SendPackage.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds packets with SendPackage, reads them with RecvPackage, and compares header and body with
// fixed values. The header is 8 bytes, four big-endian shorts in the order length, command,
// status, order, and the length counts the header itself. Two table-driven suites pin the layouts,
// while the plain tests cover growth, the size limit and reading a request back. Where a test
// makes an AssertCapture, failed buffer checks land in its shared list instead of the previous
// sink. A null data pointer becomes the text "null", so it shows up as a failed comparison.
std::string Wire(SendPackage& package) {
    unsigned char* data = package.GetData();
    return data ? ToHex(data, package.GetDataSize()) : "null";
}

// The capacity is the room asked for at construction, not a bound on the packet: one row asks for
// 2 bytes and still expects the full 8-byte header.
struct RequestCase {
    const char* name;
    uint32_t capacity;
    std::function<void(SendPackage&)> fill;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class RequestBytes : public testing::TestWithParam<RequestCase> {};

TEST_P(RequestBytes, AreExactly) {
    // Made before the package, so a check that fails during construction is recorded too. Making
    // it also clears messages left by an earlier test.
    AssertCapture capture;
    const RequestCase& c = GetParam();
    SendPackage package(c.capacity, kEndianBig);
    c.fill(package);
    EXPECT_EQ(Wire(package), c.expected);
    EXPECT_TRUE(package.IsComplete());
    EXPECT_TRUE(AssertCapture::messages().empty());
}

// A string goes out as a length and its bytes, with no terminator: "a" is 01 61 and "bc" is 02 62
// 63, so the first row is 8 + 2 + 3 = 13 bytes, 00 0D. The last argument turns each row's name
// into part of the test name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Packets, RequestBytes,
                         testing::Values(RequestCase{"Command200TwoStrings", 64,
                                                     [](SendPackage& p) {
                                                         p.SetCommand(200);
                                                         p.GetBuffer()->Write("a");
                                                         p.GetBuffer()->Write("bc");
                                                     },
                                                     "00 0D 00 C8 00 00 00 00 01 61 02 62 63"},
                                         RequestCase{"HeaderOnly", 64, [](SendPackage& p) { p.SetCommand(11); },
                                                     "00 08 00 0B 00 00 00 00"},
                                         RequestCase{"StatusAndOrder", 64,
                                                     [](SendPackage& p) {
                                                         // Negative shorts travel in two's complement, so -2
                                                         // is FF FE. One char follows the header, which makes
                                                         // the length 9.
                                                         p.SetCommand(-2);
                                                         p.SetStatus(3);
                                                         p.SetOrder(0x0102);
                                                         p.GetBuffer()->Write(char(1));
                                                     },
                                                     "00 09 FF FE 00 03 01 02 01"},
                                         RequestCase{"CapacityBelowHeader", 2, [](SendPackage& p) { p.SetCommand(1); },
                                                     "00 08 00 01 00 00 00 00"},
                                         RequestCase{"EveryFieldKind", 64,
                                                     [](SendPackage& p) {
                                                         // The overload of Write picks the field width, hence
                                                         // the casts: char 1, short 2, int 4, float 4, and an
                                                         // empty string just its zero length byte. With the
                                                         // header that is 8 + 1 + 2 + 4 + 4 + 1 = 20 bytes,
                                                         // 00 14.
                                                         p.SetCommand(1);
                                                         WriteBuffer* b = p.GetBuffer();
                                                         b->Write(char(-1));
                                                         b->Write(short(-2));
                                                         b->Write(3);
                                                         b->Write(1.0f);
                                                         b->Write("");
                                                     },
                                                     "00 14 00 01 00 00 00 00 FF FF FE 00 00 00 03 3F 80 00 00 00"}),
                         [](const testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

// The write position starts behind the header, so the first field lands at offset 8 and the data
// size is already 8 before anything is written.
TEST(Packets, ConstructionReservesHeader) {
    SendPackage package(64, kEndianBig);
    EXPECT_EQ(package.GetCommand(), 0);
    EXPECT_EQ(package.GetDataSize(), 8u);
    EXPECT_EQ(package.GetBuffer()->GetPos(), 8u);
    EXPECT_EQ(package.GetBuffer()->GetSize(), 64u);
}

// A login of 64 bytes with a 16-character name of 3-byte characters and a 16-character password:
// the fields need more than the capacity, and all of them go out.
TEST(Packets, FieldsLargerThanCapacityAllGoOut) {
    AssertCapture capture;
    std::string name;
    for (int i = 0; i < 16; ++i) name += "\xE5\xAD\x97";
    std::string password(16, 'p');
    SendPackage package(64, kEndianBig);
    package.SetCommand(3);
    package.GetBuffer()->Write("0");
    package.GetBuffer()->Write("0");
    package.GetBuffer()->Write(name.c_str());
    package.GetBuffer()->Write(password.c_str());
    EXPECT_TRUE(package.IsComplete());
    EXPECT_TRUE(AssertCapture::messages().empty());

    unsigned char* data = package.GetData();
    uint32_t size = package.GetDataSize();
    // Header, two one-character strings, then 1 + 16 * 3 = 49 bytes for the name and 1 + 16 = 17
    // for the password: 78 bytes in all, 14 over the capacity. The length prefix counts bytes, not
    // characters.
    EXPECT_EQ(size, 8u + 2 + 2 + 49 + 17);
    RecvPackage back(data, size, kEndianBig);
    // The header holds the length as a signed 16-bit value, which is why a packet cannot pass
    // 32767 bytes.
    EXPECT_EQ(back.GetLength(), static_cast<short>(size));
    EXPECT_EQ(back.GetCommand(), 3);
    ReadBuffer* in = back.GetBuffer();
    EXPECT_EQ(in->GetString(), "0");
    EXPECT_EQ(in->GetString(), "0");
    EXPECT_EQ(in->GetString(), name);
    EXPECT_EQ(in->GetString(), password);
}

TEST(Packets, PacketBeyondHeaderLengthIsNotComplete) {
    AssertCapture capture;
    SendPackage package(64, kEndianBig);
    std::string text(30000, 'x');
    package.GetBuffer()->Write(text.c_str());
    EXPECT_TRUE(package.IsComplete());
    package.GetBuffer()->Write(text.c_str()); // would pass 32767 bytes
    // The first text brings the packet to 8 + 3 + 30000 = 30011 bytes; a second would make it
    // 60014. The refusal is remembered by the package, so a caller can write all fields and ask
    // once at the end.
    EXPECT_FALSE(package.IsComplete());
    EXPECT_EQ(AssertCapture::messages(), std::vector<std::string>{"Buffer full"});
    // A refused field leaves no part of itself behind, neither prefix nor text: the size is still
    // that of the first write.
    EXPECT_EQ(package.GetDataSize(), 8u + 3 + 30000);
}

TEST(Packets, CapacityAboveLimitStillRefusedWhenTooLong) {
    AssertCapture capture;
    // Asking for 40000 bytes does not raise the limit. The field would fit that room, but 8 + 3 +
    // 33000 = 33011 is more than the header's length can say.
    SendPackage package(40000, kEndianBig);
    std::string text(33000, 'x');
    package.GetBuffer()->Write(text.c_str());
    EXPECT_FALSE(package.IsComplete());
}

// A request made for the fields it is about to carry holds exactly them: storage that never had
// to grow, across the string field's one- and three-byte length prefixes.
TEST(Packets, RequestSizedForItsFieldsHoldsThemWithoutGrowing) {
    // 127 is the largest value of a signed byte and 128 the next, so the two lengths sit on either
    // side of that edge.
    for (size_t length : {0u, 1u, 127u, 128u, 300u, 20000u}) {
        SCOPED_TRACE(length);
        const std::string text(length, 'x');
        // The argument counts body bytes only, one term for each Write below; the header is added
        // by NewRequest, as the size comparison shows. A field added below needs its term here.
        // The checks are all EXPECT, since an ASSERT would return before the delete.
        SendPackage* package = NewRequest(42, StringFieldBytes(text) + sizeof(int) + 1 + StringFieldBytes(nullptr));
        package->GetBuffer()->Write(text.c_str());
        package->GetBuffer()->Write(7);
        package->GetBuffer()->Write(static_cast<char>(1));
        package->GetBuffer()->Write(static_cast<const char*>(nullptr));
        EXPECT_EQ(package->GetCommand(), 42);
        EXPECT_TRUE(package->IsComplete());
        EXPECT_EQ(package->GetBuffer()->GetSize(), package->GetDataSize());
        RecvPackage back(package->GetData(), package->GetDataSize(), kEndianBig);
        EXPECT_EQ(back.GetCommand(), 42);
        EXPECT_EQ(back.GetBuffer()->GetString(), text);
        delete package;
    }
}

// A body beyond what the header's length can carry gets no more storage than a packet may have:
// its last field fails to write and the request is not complete, so it is never sent cut short.
TEST(Packets, RequestBeyondThePacketLimitIsNotComplete) {
    AssertCapture capture;
    const std::string text(20000, 'x');
    // Each field takes 3 + 20000 bytes, so the packet would need 8 + 40006. The storage stops at
    // kMaxPacketSize: the first field fits at 20011 bytes and the second does not.
    SendPackage* package = NewRequest(42, 2 * StringFieldBytes(text));
    EXPECT_EQ(package->GetBuffer()->GetSize(), SendPackage::kMaxPacketSize);
    package->GetBuffer()->Write(text.c_str());
    package->GetBuffer()->Write(text.c_str());
    EXPECT_FALSE(package->IsComplete());
    delete package;
}

// Expected header values, plus how many reads fail on the way. In these rows dataSize is 8 plus
// the number of header bytes present, at most 8, so it is not the length of the answer: the
// 10-byte row gives 16 and the 3-byte row 11.
struct AnswerCase {
    const char* name;
    const char* bytes;
    short length, command, status, order;
    uint32_t dataSize;
    size_t failedReads;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class AnswerHeader : public testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerHeader, ReadsAs) {
    AssertCapture capture;
    const AnswerCase& c = GetParam();
    std::vector<uint8_t> bytes = Hex(c.bytes);
    RecvPackage package(bytes.data(), bytes.size(), kEndianBig);
    EXPECT_EQ(package.GetLength(), c.length);
    EXPECT_EQ(package.GetCommand(), c.command);
    EXPECT_EQ(package.GetStatus(), c.status);
    EXPECT_EQ(package.GetOrder(), c.order);
    EXPECT_EQ(package.GetDataSize(), c.dataSize);
    EXPECT_EQ(AssertCapture::messages().size(), c.failedReads);
}

// A header field that is cut off reads as 0 and counts as one failed read. "00 0A 04" yields
// length 10, then command has one byte where it needs two, so command, status and order fail: 3.
// With no bytes at all the four fields fail.
INSTANTIATE_TEST_SUITE_P(Packets, AnswerHeader,
                         testing::Values(AnswerCase{"Answer1200", "00 0A 04 B0 00 00 00 07 00 01", 10, 1200, 0, 7, 16,
                                                    0},
                                         AnswerCase{"ErrorAnswer", "00 08 00 00 00 05 00 00", 8, 0, 5, 0, 16, 0},
                                         AnswerCase{"NegativeStatus", "00 08 04 B0 FF FF 00 00", 8, 1200, -1, 0, 16, 0},
                                         AnswerCase{"ShortAnswer", "00 0A 04", 10, 0, 0, 0, 11, 3},
                                         AnswerCase{"EmptyAnswer", "", 0, 0, 0, 0, 8, 4}),
                         [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST(Packets, AnswerBodyReadsInOrder) {
    // 17 bytes, 00 11: the header, "ok" as 3 bytes, the int 00 00 01 2C = 300, and two chars. FF
    // reads as -1 because GetChar gives a signed value.
    std::vector<uint8_t> bytes = Hex("00 11 04 B0 00 00 00 00 02 6F 6B 00 00 01 2C FF 09");
    RecvPackage package(bytes.data(), bytes.size(), kEndianBig);
    ReadBuffer* in = package.GetBuffer();
    EXPECT_EQ(in->GetPos(), 8u);
    EXPECT_EQ(in->GetString(), "ok");
    EXPECT_EQ(in->GetInt(), 300);
    EXPECT_EQ(in->GetChar(), -1);
    EXPECT_EQ(in->GetChar(), 9);
    // Reading up to the last byte exhausts the buffer without counting as a failure; the two
    // states are separate.
    EXPECT_TRUE(in->IsExhausted());
    EXPECT_FALSE(in->HasFailed());
}

TEST(Packets, NullAnswerBytes) {
    // Reads past the end report failed checks, which the capture takes in; this test looks only at
    // the fallback values, 0 and an empty string.
    AssertCapture capture;
    RecvPackage package(nullptr, 0, kEndianBig);
    EXPECT_EQ(package.GetCommand(), 0);
    EXPECT_EQ(package.GetDataSize(), 8u);
    EXPECT_EQ(package.GetBuffer()->GetString(), "");
}

} // namespace
