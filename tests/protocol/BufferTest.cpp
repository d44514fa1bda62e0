// Byte buffers: the byte layouts of numbers and string fields, reads back, and what failed checks
// report and leave behind.
#include "ProtocolTestUtil.h"
#include "hexrig/protocol/BufferTools.h"
#include "hexrig/protocol/ListReader.h"
#include "hexrig/protocol/ReadBuffer.h"
#include "hexrig/protocol/WriteBuffer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

std::string Letters(size_t n) { return std::string(n, 'x'); }

// Only the bytes before the write position are printed, so storage the case never reached stays
// out of the comparison.
std::string BytesOf(const WriteBuffer& buffer) { return ToHex(buffer.GetData(), buffer.GetPos()); }

// Puts a space before every cell, so the result can follow a hex prefix directly: "7F" +
// RepeatHex("78", 2) reads "7F 78 78".
std::string RepeatHex(const char* cell, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += std::string(" ") + cell;
    return out;
}

// ---- Writes -----------------------------------------------------------------------------------

struct WriteCase {
    const char* name;
    IO_Endian endian;
    std::function<void(WriteBuffer&)> write;
    // Hex text. The test parses it and prints it again with ToHex, so only the byte values matter,
    // not the spacing used here.
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show a parameter by its name;
// otherwise it would dump the raw bytes of the struct.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class WriteLayout : public testing::TestWithParam<WriteCase> {};

TEST_P(WriteLayout, GivesTheseBytes) {
    // Declared before the buffer, so it is in place for every check made while the case runs.
    AssertCapture capture;
    const WriteCase& c = GetParam();
    WriteBuffer buffer(1024, c.endian);
    c.write(buffer);
    EXPECT_EQ(BytesOf(buffer), ToHex(Hex(c.expected).data(), Hex(c.expected).size()));
    EXPECT_TRUE(AssertCapture::messages().empty());
    EXPECT_FALSE(buffer.HasFailed());
}

// The lambdas in the table capture nothing and can use these strings only because they have static
// storage. 127 is the longest text written with a one byte length, and 128 the shortest that gets
// the long form.
const std::string kLong200 = Letters(200);
const std::string kLong127 = Letters(127);
const std::string kLong128 = Letters(128);

// A string is its length and then its bytes, with no terminator. Up to 127 the length is a single
// byte. From 128 on it is the marker FF and a two byte length in the buffer's own byte order, so
// 200 (0xC8) gives FF 00 C8 in big and FF C8 00 in small order. A null pointer is written like an
// empty string, as one zero byte.
INSTANTIATE_TEST_SUITE_P(
    Buffers, WriteLayout,
    testing::Values(
        WriteCase{"ShortThenIntBig", kEndianBig,
                  [](WriteBuffer& b) {
                      // The argument type picks the width: the cast gives two bytes, while the
                      // plain literal after it is an int and takes four.
                      b.Write(short(0x1234));
                      b.Write(1);
                  },
                  "12 34 00 00 00 01"},
        WriteCase{"ShortThenIntSmall", kEndianSmall,
                  [](WriteBuffer& b) {
                      // Each number is turned round on its own, so the short still comes first.
                      b.Write(short(0x1234));
                      b.Write(1);
                  },
                  "34 12 01 00 00 00"},
        WriteCase{"UnsignedBig", kEndianBig,
                  [](WriteBuffer& b) {
                      // Both values have their top bit set and would be negative as signed numbers
                      // of the same width; the bits must go out unchanged.
                      b.Write((unsigned short)0xFEDC);
                      b.Write(0x89ABCDEFu);
                  },
                  "FE DC 89 AB CD EF"},
        WriteCase{"CharsAsBytes", kEndianBig,
                  [](WriteBuffer& b) {
                      // -56 is stored as 256 - 56 = 200, which is C8.
                      b.Write(char(-56));
                      b.Write((unsigned char)0x7F);
                  },
                  "C8 7F"},
        WriteCase{"FloatBig", kEndianBig, [](WriteBuffer& b) { b.Write(1.0f); }, "3F 80 00 00"},
        WriteCase{"FloatSmall", kEndianSmall, [](WriteBuffer& b) { b.Write(-2.5f); }, "00 00 20 C0"},
        WriteCase{"StringAbc", kEndianBig, [](WriteBuffer& b) { b.Write("abc"); }, "03 61 62 63"},
        WriteCase{"StringEmpty", kEndianBig, [](WriteBuffer& b) { b.Write(""); }, "00"},
        WriteCase{"StringNull", kEndianBig, [](WriteBuffer& b) { b.Write(static_cast<const char*>(nullptr)); }, "00"},
        WriteCase{"String200Big", kEndianBig, [](WriteBuffer& b) { b.Write(kLong200.c_str()); },
                  "FF 00 C8" + RepeatHex("78", 200)},
        WriteCase{"String200Small", kEndianSmall, [](WriteBuffer& b) { b.Write(kLong200.c_str()); },
                  "FF C8 00" + RepeatHex("78", 200)},
        WriteCase{"String127ShortForm", kEndianBig, [](WriteBuffer& b) { b.Write(kLong127.c_str()); },
                  "7F" + RepeatHex("78", 127)},
        WriteCase{"String128LongForm", kEndianBig, [](WriteBuffer& b) { b.Write(kLong128.c_str()); },
                  "FF 00 80" + RepeatHex("78", 128)},
        WriteCase{"Utf8BytesUnchanged", kEndianBig, [](WriteBuffer& b) { b.Write("\xC3\xA9"); }, "02 C3 A9"},
        WriteCase{"PatchKeepsPosition", kEndianBig,
                  [](WriteBuffer& b) {
                      // Reserves four bytes and moves the position to 4.
                      b.Write(0);
                      // With two arguments the first is an offset. This overwrites bytes 1 and 2
                      // and leaves the position at 4, so the 9 that follows lands behind the int
                      // and not behind the patch.
                      b.Write(1u, short(0x0102));
                      b.Write(char(9));
                  },
                  "00 01 02 00 09"}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// ---- Reads ------------------------------------------------------------------------------------

struct ReadCase {
    const char* name;
    const char* bytes;
    IO_Endian endian;
    std::function<std::string(ReadBuffer&)> read; // the values read, printed
    std::string expected;
    // Catches a read that returns the right value but consumes the wrong number of bytes.
    uint32_t positionAfter;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadBack : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadBack, GivesTheseValues) {
    AssertCapture capture;
    const ReadCase& c = GetParam();
    std::vector<uint8_t> bytes = Hex(c.bytes);
    ReadBuffer buffer;
    buffer.SetEndian(c.endian);
    // A refused attach ends the case here, since there would be no bytes for the reads below.
    ASSERT_TRUE(buffer.Attach(bytes.data(), bytes.size()));
    // The read has to run before the position and the captured messages are looked at, as both are
    // its results.
    EXPECT_EQ(c.read(buffer), c.expected);
    EXPECT_EQ(buffer.GetPos(), c.positionAfter);
    EXPECT_TRUE(AssertCapture::messages().empty());
}

// Besides mirroring the write table, this covers bytes that the writer does not produce: a long
// form with length 3, which the writer would put in one byte, and a long form with length 0. The
// reader must accept both. The marker and the two length bytes count towards the position, so "FF
// 00 03" and three letters end at 6.
INSTANTIATE_TEST_SUITE_P(
    Buffers, ReadBack,
    testing::Values(
        ReadCase{"CharIsSigned", "C8", kEndianBig, [](ReadBuffer& b) { return std::to_string(int(b.GetChar())); },
                 "-56", 1},
        ReadCase{"ShortAndIntBig", "12 34 00 00 00 01", kEndianBig,
                 [](ReadBuffer& b) {
                     // Read into a variable first because C++ does not fix the order in which the
                     // operands of + are evaluated; in one expression GetInt could run before
                     // GetShort. 0x1234 is 4660.
                     short s = b.GetShort();
                     return std::to_string(s) + "," + std::to_string(b.GetInt());
                 },
                 "4660,1", 6},
        ReadCase{"ShortAndIntSmall", "34 12 01 00 00 00", kEndianSmall,
                 [](ReadBuffer& b) {
                     short s = b.GetShort();
                     return std::to_string(s) + "," + std::to_string(b.GetInt());
                 },
                 "4660,1", 6},
        ReadCase{"NegativeNumbers", "FF FE FF FF FF FD", kEndianBig,
                 [](ReadBuffer& b) {
                     // FF FE is 65534 as an unsigned number and 65534 - 65536 = -2 as a short, so
                     // the sign has to survive the assembly from bytes.
                     short s = b.GetShort();
                     return std::to_string(s) + "," + std::to_string(b.GetInt());
                 },
                 "-2,-3", 6},
        ReadCase{"FloatBig", "3F 80 00 00", kEndianBig, [](ReadBuffer& b) { return std::to_string(b.GetFloat()); },
                 "1.000000", 4},
        ReadCase{"StringShortForm", "03 61 62 63", kEndianBig, [](ReadBuffer& b) { return b.GetString(); }, "abc", 4},
        ReadCase{"LongFormForShortLength", "FF 00 03 61 62 63", kEndianBig, [](ReadBuffer& b) { return b.GetString(); },
                 "abc", 6},
        ReadCase{"LongFormSmallEndian", "FF 03 00 61 62 63", kEndianSmall, [](ReadBuffer& b) { return b.GetString(); },
                 "abc", 6},
        ReadCase{"ZeroInsideEndsTextNotField", "03 61 00 62 07", kEndianBig,
                 [](ReadBuffer& b) {
                     // The length 3 covers 61 00 62. The text stops at the zero and is "a", but
                     // the position still moves past all three bytes to 4, so the next char is the
                     // 07 and not the 62.
                     std::string s = b.GetString();
                     return s + "|" + std::to_string(int(b.GetChar()));
                 },
                 "a|7", 5},
        ReadCase{"EmptyString", "00 05", kEndianBig,
                 [](ReadBuffer& b) {
                     // An empty string uses up just its length byte, which leaves the 05 as the
                     // next char.
                     std::string s = b.GetString();
                     return s + "|" + std::to_string(int(b.GetChar()));
                 },
                 "|5", 2},
        ReadCase{"LongFormZeroLength", "FF 00 00", kEndianBig, [](ReadBuffer& b) { return b.GetString(); }, "", 3}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// 65535 is the largest length that two bytes can hold, so this is the longest string the format
// can carry.
TEST(Buffers, LongStringReadsBackWhole) {
    // Room for the marker, two length bytes and the text: 1 + 2 + 65535 = 65538 bytes.
    WriteBuffer out(70000, kEndianBig);
    std::string text = Letters(65535);
    out.Write(text.c_str());
    ReadBuffer in;
    in.SetEndian(kEndianBig);
    // GetPos limits the reader to the bytes written; GetSize would also hand over the unused rest
    // of the 70000.
    in.Attach(out.GetData(), out.GetPos());
    EXPECT_EQ(in.GetString(), text);
    EXPECT_EQ(in.GetPos(), 65538u);
}

// ---- Failed checks ----------------------------------------------------------------------------

struct FailureCase {
    const char* name;
    // Each case builds its own buffers inside the function, so no state passes from one case to
    // the next.
    std::function<std::string()> run; // what the case observed, printed
    std::string expected;
    // The texts in the order they are reported, one for every refused operation; empty if nothing
    // may be reported.
    std::vector<std::string> messages;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailedCheck : public testing::TestWithParam<FailureCase> {};

TEST_P(FailedCheck, ReportsAndLeavesThisState) {
    AssertCapture capture;
    const FailureCase& c = GetParam();
    // Must come before the messages are compared, since running the case is what produces them.
    // That comparison is exact, so an extra or repeated report fails as well.
    EXPECT_EQ(c.run(), c.expected);
    EXPECT_EQ(AssertCapture::messages(), c.messages);
    // The report names the buffer's source file as it lies in the source tree, not where it was built.
    for (const std::string& file : AssertCapture::files())
        EXPECT_TRUE(file.rfind("Classes/hexrig/protocol/", 0) == 0) << file;
}

// Fills the caller's buffer in big endian order and returns its address; no ownership passes. The
// local vector dies on return, which works only because Attach copies the bytes.
ReadBuffer* Reader(ReadBuffer& buffer, const char* hex) {
    std::vector<uint8_t> bytes = Hex(hex);
    buffer.SetEndian(kEndianBig);
    buffer.Attach(bytes.data(), bytes.size());
    return &buffer;
}

// These are compared with the reported texts as a whole, so their spelling has to match the
// library's letter for letter. Refused writes give the first and failed reads the second; the
// other two are shared by both kinds of buffer.
const char* const kFull = "Buffer full";
const char* const kPastEnd = "OutPos reach buffer lastest";
const char* const kSkip = "Skip out of the buffer ranger";
const char* const kPos = "pos bigger than buffer size";

INSTANTIATE_TEST_SUITE_P(
    Buffers, FailedCheck,
    testing::Values(FailureCase{"IntFitsExactlyThenByteIsFull",
                                [] {
                                    WriteBuffer b(64, kEndianBig);
                                    b.SetPos(60);
                                    // 60 + 4 = 64 fills the last byte. A position equal to the
                                    // size is a normal state, and only the next write is refused.
                                    b.Write(7);
                                    std::string before = std::to_string(b.GetPos());
                                    b.Write(char(1));
                                    return before + "," + std::to_string(b.GetPos()) + "," +
                                           std::to_string(b.HasFailed());
                                },
                                "64,64,1",
                                {kFull}},
                    FailureCase{"RefusedIntWritesNothing",
                                [] {
                                    WriteBuffer b(6, kEndianBig);
                                    b.Write(short(-1));
                                    b.Write(short(-1));
                                    // Two bytes are left and the int needs four. It is refused as
                                    // a whole: the position stays at 4 and the last two bytes stay
                                    // zero.
                                    b.Write(0x01020304);
                                    // Prints the whole storage, not just the part before the
                                    // position, so that a partly written int would show.
                                    return std::to_string(b.GetPos()) + "|" + ToHex(b.GetData(), b.GetSize());
                                },
                                "4|FF FF FF FF 00 00",
                                {kFull}},
                    FailureCase{"StringFillingBufferExactly",
                                [] {
                                    WriteBuffer b(4, kEndianBig);
                                    // One length byte and three letters make exactly 4, which
                                    // shows that no terminator is stored.
                                    b.Write("abc");
                                    return std::to_string(b.GetPos()) + "," + std::to_string(b.HasFailed());
                                },
                                "4,0",
                                {}},
                    FailureCase{"StringOneByteTooLongWritesNothing",
                                [] {
                                    WriteBuffer b(4, kEndianBig);
                                    // This needs 1 + 4 = 5 bytes. The length byte alone would fit,
                                    // but it must not be left behind without its text.
                                    b.Write("abcd");
                                    return std::to_string(b.GetPos()) + "|" + ToHex(b.GetData(), b.GetSize());
                                },
                                "0|00 00 00 00",
                                {kFull}},
                    FailureCase{"StringOver65535IsRefused",
                                [] {
                                    // The storage is larger than the text, so the refusal comes
                                    // from the length: 70000 does not fit in the two byte length
                                    // field.
                                    WriteBuffer b(80000, kEndianBig);
                                    std::string text(70000, 'x');
                                    b.Write(text.c_str());
                                    return std::to_string(b.GetPos());
                                },
                                "0",
                                {kFull}},
                    FailureCase{"PatchPastEndWithoutOverflow",
                                [] {
                                    WriteBuffer b(8, kEndianBig);
                                    // 6 + 4 = 10 goes past the 8 bytes of storage.
                                    b.Write(6u, 1);
                                    // In 32 bit arithmetic 0xFFFFFFFE + 4 wraps round to 2, which
                                    // would look like a valid end. The range check has to refuse
                                    // it all the same.
                                    b.Write(0xFFFFFFFEu, 1);
                                    // Offset 8 is one past the last byte, so not even a single
                                    // byte fits.
                                    b.Write(8u, char(1));
                                    return ToHex(b.GetData(), b.GetSize());
                                },
                                "00 00 00 00 00 00 00 00",
                                {kFull, kFull, kFull}},
                    FailureCase{"WriteWithoutStorage",
                                [] {
                                    WriteBuffer b;
                                    b.Write(char(1));
                                    // Even an empty string needs its length byte, so without
                                    // storage it is refused like the char before it.
                                    b.Write("");
                                    return std::to_string(b.GetPos());
                                },
                                "0",
                                {kFull, kFull}},
                    FailureCase{"WriteSkipHugeIsRefused",
                                [] {
                                    WriteBuffer b(16, kEndianBig);
                                    b.SetPos(4);
                                    // 4 + 0xFFFFFFFF wraps to 3 in 32 bits and would seem to be in
                                    // range. The refused skip leaves the position at 4.
                                    b.Skip(0xFFFFFFFFu);
                                    return std::to_string(b.GetPos());
                                },
                                "4",
                                {kSkip}},
                    FailureCase{"WriteSetPosBeyondSize",
                                [] {
                                    WriteBuffer b(16, kEndianBig);
                                    b.SetPos(3);
                                    // A refused SetPos on a write buffer keeps the old position,
                                    // unlike the read buffer below, which goes to its end.
                                    b.SetPos(17);
                                    return std::to_string(b.GetPos());
                                },
                                "3",
                                {kPos}},
                    FailureCase{"IntWithTwoBytesLeftThenChar",
                                [] {
                                    ReadBuffer b;
                                    Reader(b, "01 02 03 04 05 06");
                                    b.Skip(4);
                                    // Only 05 06 are left for a four byte read. The result is 0
                                    // and the position goes to the end, so the GetChar that
                                    // follows fails too and does not return the leftover 05.
                                    int v = b.GetInt();
                                    std::string after = std::to_string(b.GetPos());
                                    int c = b.GetChar();
                                    return std::to_string(v) + "," + after + "," + std::to_string(c) + "," +
                                           std::to_string(b.GetPos());
                                },
                                "0,6,0,6",
                                {kPastEnd, kPastEnd}},
                    FailureCase{"StringLongerThanRest",
                                [] {
                                    ReadBuffer b;
                                    Reader(b, "05 61 62");
                                    // The length says 5 but two bytes follow. No partial text
                                    // comes back, and the rest of the buffer is given up.
                                    std::string s = b.GetString();
                                    return "[" + s + "]," + std::to_string(b.GetPos());
                                },
                                "[],3",
                                {kPastEnd}},
                    FailureCase{"LongStringLengthCutShort",
                                [] {
                                    ReadBuffer b;
                                    Reader(b, "FF 00");
                                    // The marker promises a two byte length and only one byte is
                                    // there, so the read already fails on the length. It still
                                    // reports once, not a second time for the missing text.
                                    std::string s = b.GetString();
                                    return "[" + s + "]," + std::to_string(b.GetPos());
                                },
                                "[],2",
                                {kPastEnd}},
                    FailureCase{"MalformedLengthByte",
                                [] {
                                    ReadBuffer b;
                                    Reader(b, "80 41");
                                    // 80 is above the one byte range, which ends at 7F, and is not
                                    // the marker FF, so it is no length at all. The reader gives
                                    // up the rest, including the 41.
                                    std::string s = b.GetString();
                                    return "[" + s + "]," + std::to_string(b.GetPos());
                                },
                                "[],2",
                                {kPastEnd}},
                    FailureCase{"MalformedLengthByteFE",
                                [] {
                                    ReadBuffer b;
                                    Reader(b, "FE 41 42");
                                    std::string s = b.GetString();
                                    // The two calls in this sum may run in either order: the
                                    // position is already at the end, and a failed GetChar leaves
                                    // it there.
                                    return "[" + s + "]," + std::to_string(b.GetPos()) + "," +
                                           std::to_string(int(b.GetChar()));
                                },
                                "[],3,0",
                                {kPastEnd, kPastEnd}},
                    FailureCase{"ReadSkipHugeGoesToEnd",
                                [] {
                                    ReadBuffer b;
                                    Reader(b, "01 02 03 04 05 06 07 08");
                                    b.SetPos(4);
                                    // A read buffer answers an impossible skip by returning false
                                    // and going to its end, so later reads fail too. The write
                                    // buffer in the matching case stays where it was.
                                    bool ok = b.Skip(0xFFFFFFFFu);
                                    return std::to_string(ok) + "," + std::to_string(b.GetPos());
                                },
                                "0,8",
                                {kSkip}},
                    FailureCase{"ReadSetPosToTheEndThenOnlyTheNextReadFails",
                                [] {
                                    ReadBuffer b;
                                    Reader(b, "01 02");
                                    // Standing at the end is allowed and sets no failure; the flag
                                    // changes only when GetChar finds nothing there.
                                    bool ok = b.SetPos(2);
                                    bool failedAtEnd = b.HasFailed();
                                    int next = b.GetChar();
                                    return std::to_string(ok) + "," + std::to_string(failedAtEnd) + "," +
                                           std::to_string(next) + "," + std::to_string(b.HasFailed());
                                },
                                "1,0,0,1",
                                {kPastEnd}},
                    FailureCase{"ReadSetPosBeyondSize",
                                [] {
                                    ReadBuffer b;
                                    Reader(b, "01 02");
                                    // 3 is past the two bytes, so the call returns false and the
                                    // position becomes 2, the end.
                                    bool ok = b.SetPos(3);
                                    return std::to_string(ok) + "," + std::to_string(b.GetPos());
                                },
                                "0,2",
                                {kPos}},
                    FailureCase{"FloatAndShortOnEmpty",
                                [] {
                                    // Nothing was ever attached. Each getter returns its zero or
                                    // empty value and reports once, which makes three messages.
                                    ReadBuffer b;
                                    float f = b.GetFloat();
                                    short s = b.GetShort();
                                    return std::to_string(f) + "," + std::to_string(s) + "," + b.GetString();
                                },
                                "0.000000,0,",
                                {kPastEnd, kPastEnd, kPastEnd}}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(Buffers, StorageOperations) {
    IOBuffer plain;
    EXPECT_EQ(plain.GetData(), nullptr);
    EXPECT_EQ(plain.GetSize(), 0u);
    // A buffer made without a byte order is little endian, so code that reads big endian data has
    // to set it.
    EXPECT_EQ(plain.GetEndian(), kEndianSmall);
    EXPECT_FALSE(plain.Attach(nullptr, 4));

    ReadBuffer b(4, kEndianBig);
    EXPECT_EQ(ToHex(b.GetData(), b.GetSize()), "00 00 00 00");
    uint8_t bytes[] = {1, 2, 3};
    // Attach replaces the four bytes of storage, so the size becomes 3.
    ASSERT_TRUE(b.Attach(bytes, 3));
    bytes[0] = 9; // the buffer holds its own copy
    EXPECT_EQ(b.GetChar(), 1);
    // Points at the next unread byte, which is the second one after the GetChar above.
    EXPECT_EQ(*b.GetCurAddr(), 2);
    // Rewinds and zeroes the contents but keeps the storage and its size of 3.
    b.Clear();
    EXPECT_EQ(b.GetPos(), 0u);
    EXPECT_EQ(ToHex(b.GetData(), b.GetSize()), "00 00 00");
    EXPECT_TRUE(b.SetSize(2));
    EXPECT_EQ(b.GetSize(), 2u);
    // Afterwards the buffer has null data and size 0, like one that was never given storage.
    b.Detach(true);
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_EQ(b.GetSize(), 0u);
}

// The read functions go by the position of the bytes: "Big" takes the first as the highest,
// "Small" as the lowest. The swap functions work on values: the Big ones reverse the bytes and
// SmallIntSwap changes nothing, as converting from a little endian machine requires.
TEST(Buffers, ByteOrderTools) {
    const unsigned char big[] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(BufferTools::BigIntRead(big), 0x12345678);
    EXPECT_EQ(BufferTools::SmallIntRead(big), 0x78563412);
    EXPECT_EQ(BufferTools::BigShortRead(big), 0x1234);
    EXPECT_EQ(BufferTools::SmallShortRead(big), 0x3412);
    EXPECT_EQ(BufferTools::BigIntSwap(0x12345678), 0x78563412);
    EXPECT_EQ(BufferTools::BigShortSwap(short(0x1234)), short(0x3412));
    // Swapping twice must give the value back. The swapped float in between is not compared, as it
    // is just a bit pattern without a useful value.
    EXPECT_EQ(BufferTools::BigFloatSwap(BufferTools::BigFloatSwap(3.5f)), 3.5f);
    EXPECT_EQ(BufferTools::SmallIntSwap(5), 5);
    const unsigned char one[] = {0x3F, 0x80, 0, 0};
    EXPECT_EQ(BufferTools::BigFloatRead(one), 1.0f);
}

// ---- Lists whose count comes from the bytes ---------------------------------------------------

struct ListCase {
    const char* name;
    const char* bytes; // count field first, then records of one int each
    // Picks the getter for the count field: GetChar, GetShort or GetInt.
    int countWidth;    // 1, 2 or 4
    // The whole records present, or the count if that is smaller; none for a negative count.
    size_t records;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class CountedList : public testing::TestWithParam<ListCase> {};

TEST_P(CountedList, ReadsOnlyTheRecordsThatAreThere) {
    AssertCapture capture;
    const ListCase& c = GetParam();
    ReadBuffer b;
    Reader(b, c.bytes);
    // The count is signed at each width and keeps its sign when widened: C8 becomes -56, not 200.
    // After this the position is at the first record.
    int64_t count = c.countWidth == 1 ? b.GetChar() : c.countWidth == 2 ? b.GetShort() : b.GetInt();
    std::vector<int> list;
    // The count comes from the data and cannot be relied on, so the reading has to end with the
    // bytes. The return value is the number of records read and must agree with the list.
    int64_t read = ReadRecords(b, count, list, [](ReadBuffer& in) { return in.GetInt(); });
    EXPECT_EQ(list.size(), c.records);
    EXPECT_EQ(read, static_cast<int64_t>(c.records));
}

// 7F FF FF FF claims 2147483647 records, but eight bytes follow, so two are read. In
// LastRecordCutShort ten bytes follow the count: two whole records and two spare bytes, which must
// not become a third record. In ExactCount the 09 after the last record is left alone.
INSTANTIATE_TEST_SUITE_P(
    Buffers, CountedList,
    testing::Values(ListCase{"HugeIntCountTwoRecords", "7F FF FF FF 00 00 00 01 00 00 00 02", 4, 2},
                    ListCase{"NegativeCharCount", "C8 00 00 00 01", 1, 0},
                    ListCase{"FiveCountedThreeThere", "00 05 00 00 00 01 00 00 00 02 00 00 00 03", 2, 3},
                    ListCase{"LastRecordCutShort", "03 00 00 00 01 00 00 00 02 00 00", 1, 2},
                    ListCase{"ExactCount", "02 00 00 00 01 00 00 00 02 09", 1, 2},
                    ListCase{"ZeroCount", "00 00 00 00 01", 1, 0}),
    [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

} // namespace
