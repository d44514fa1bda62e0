// The four configuration tables: records in file order, first record of an id (or item name)
// kept, files that are missing, empty, or shorter than their count.
#include "AssetFixture.h"
#include "data/dialogueConfiguration.h"
#include "data/packConfiguration.h"
#include "data/SkillConfiguration.h"
#include "data/weaponConfiguration.h"
#include "hexrig/protocol/WriteBuffer.h"
#include "stage/base/Log.h"

#include <functional>

namespace {

// Builds data-file bytes with the protocol's own writer.
class DataFile {
public:
    // The short parameter picks the overload of Write that produces the header, so count(1) starts
    // a file with the bytes 00 01. The number is written as given and is not tied to the records
    // that follow, which lets a test announce more or fewer records than it supplies.
    DataFile& count(short n) {
        m_buffer.Write(n);
        return *this;
    }
    DataFile& i(int v) {
        m_buffer.Write(v);
        return *this;
    }
    // Goes through the string overload of Write, so the length prefix is always consistent with
    // the text. Damaged strings have to be built with raw() instead.
    DataFile& s(const char* v) {
        m_buffer.Write(v);
        return *this;
    }
    // Bypasses the string and integer formats. Each value stays a uint8_t, so Write adds one byte
    // per list entry, which is how a test forges a wrong length or leaves a field half written.
    DataFile& raw(std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) m_buffer.Write(b);
        return *this;
    }
    // Copies only up to the write position, so the unused part of the buffer never reaches a test.
    // Returning an owned vector matters because most callers chain on a temporary DataFile that
    // dies at the end of the expression.
    std::vector<uint8_t> bytes() const { return {m_buffer.GetData(), m_buffer.GetData() + m_buffer.GetPos()}; }

private:
    WriteBuffer m_buffer{65536, kEndianBig};
};

// Appends one item record in file order: id, name, description, usable, icon, number. It leaves
// the header alone, so count() must have been called first. The defaults cover tests that look
// only at ids; name and number are set when a test must tell two records apart.
DataFile& PackItem(DataFile& f, int id, const char* name, int usable = 1, int number = 0) {
    return f.i(id).s(name).s("desc").i(usable).s("icon.png").i(number);
}

// Collects engine log lines while it lives.
class LogCapture {
public:
    // The sink captures this, so the object has to stay at the same address for as long as it is
    // installed. Each line is copied into an owned string because a string_view does not keep its
    // text alive.
    LogCapture() {
        stage::setLogToStderr(false);
        stage::setLogSink(
            [this](stage::LogPriority, std::string_view, std::string_view line) { lines.emplace_back(line); });
    }
    // The sink is removed before the members are destroyed, so no later log call can reach a dead
    // vector. Output to stderr is switched on unconditionally, whatever it was before the capture.
    ~LogCapture() {
        stage::setLogSink(nullptr);
        stage::setLogToStderr(true);
    }
    // Compares whole lines, not parts of them, so the expected text must match the logged line
    // exactly.
    bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    std::vector<std::string> lines;
};

using ConfigTables = AssetFixture;

// Traces one complete record from bytes to fields, with a different value in each field so that
// two swapped fields would show.
TEST_F(ConfigTables, ItemRecordFromTheExample) {
    std::vector<uint8_t> file = DataFile().count(1).i(7).s("Fork").s("A fork").i(1).s("fork.png").i(3).bytes();
    // Pins the header as high byte first: a count of 1 is 00 01. With the bytes swapped it would
    // read as 256.
    ASSERT_EQ(file[0], 0x00);
    ASSERT_EQ(file[1], 0x01);
    writeAsset("packData.data", file);
    packConfiguration table;
    EXPECT_TRUE(table.loadSysConf("packData.data"));
    const PackRecord* r = table.getSysConf(7);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->name, "Fork");
    EXPECT_EQ(r->description, "A fork");
    EXPECT_EQ(r->usable, 1);
    EXPECT_EQ(r->icon, "fork.png");
    EXPECT_EQ(r->number, 3);
    EXPECT_EQ(table.getSysConf(8), nullptr);
    // Compares pointers, not contents: lookup by name and lookup by id must lead to the same
    // stored record. The explicit std::string selects the name overload.
    EXPECT_EQ(table.getSysConf(std::string("Fork")), r);
    EXPECT_EQ(table.getSysConf(std::string("Spoon")), nullptr);
}

// The other tables differ from items in what follows the texts. A skill has two numbers before its
// icon, a weapon has one, and a dialogue line has three texts and then a number. The %d markers
// must come back untouched, since loading does not format them.
TEST_F(ConfigTables, OtherRecordLayouts) {
    writeAsset("SkillData.data", DataFile().count(1).i(9).s("Kick").s("Damage +%d").i(10).i(2).s("kick.png").bytes());
    writeAsset("weaponData.data", DataFile().count(1).i(3).s("Pole").s("%d to %d").i(5).s("pole.png").bytes());
    writeAsset("dialogueData.data", DataFile()
                                        .count(2)
                                        .i(11)
                                        .s("Master")
                                        .s("Hello")
                                        .s("master.png")
                                        .i(0)
                                        .i(12)
                                        .s("Master")
                                        .s("Hi")
                                        .s("master.png")
                                        .i(1)
                                        .bytes());
    SkillConfiguration skills;
    weaponConfiguration weapons;
    dialogueConfiguration dialogue;
    skills.loadSysConf("SkillData.data");
    weapons.loadSysConf("weaponData.data");
    dialogue.loadSysConf("dialogueData.data");

    const SkillRecord* skill = skills.getSysConf(9);
    ASSERT_NE(skill, nullptr);
    EXPECT_EQ(skill->name, "Kick");
    EXPECT_EQ(skill->effect, "Damage +%d");
    EXPECT_EQ(skill->base, 10);
    EXPECT_EQ(skill->perLevel, 2);
    EXPECT_EQ(skill->icon, "kick.png");

    const WeaponRecord* weapon = weapons.getSysConf(3);
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->effect, "%d to %d");
    EXPECT_EQ(weapon->base, 5);
    EXPECT_EQ(weapon->icon, "pole.png");

    ASSERT_NE(dialogue.getSysConf(11), nullptr);
    // The last number of a dialogue record decides the speaker's side: 0 in record 11 gives false,
    // 1 in record 12 gives true. The speaker name plays no part, as both records say Master.
    EXPECT_FALSE(dialogue.getSysConf(11)->spokenByPlayer());
    EXPECT_EQ(dialogue.getSysConf(11)->speaker, "Master");
    EXPECT_EQ(dialogue.getSysConf(11)->portrait, "master.png");
    EXPECT_TRUE(dialogue.getSysConf(12)->spokenByPlayer());
    EXPECT_EQ(dialogue.getSysConf(12)->text, "Hi");
    EXPECT_EQ(dialogue.getSysConf(13), nullptr);
}

// One damaged or unusual item file and what must survive of it. The bytes come from a function, so
// they are built when the test runs and not while the suite is being registered.
struct CountCase {
    const char* name;
    std::function<std::vector<uint8_t>()> file;
    // Compared with the loader's return value, which counts records read and not records kept. The
    // two differ when an id repeats, as in FirstRecordOfAnIdOrNameStays.
    int64_t recordsRead;
    std::vector<int> ids; // ids present afterwards
};

// GoogleTest finds this overload by argument type and prints the case name; without it, it would
// fall back to a dump of the object's bytes.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class ItemFileCounts : public testing::TestWithParam<CountCase> {};

// Feeds the bytes straight from memory, so no asset file is involved. Because the size is compared
// as well, ids must list every record that is kept, each once.
TEST_P(ItemFileCounts, ReadOnlyWholeRecords) {
    const CountCase& c = GetParam();
    std::vector<uint8_t> file = c.file();
    packConfiguration table;
    // For the NoBytes case data() may be null, so the loader has to cope with a null pointer when
    // the size is 0.
    EXPECT_EQ(table.loadSysConfFromBytes(file.data(), file.size()), c.recordsRead);
    EXPECT_EQ(table.size(), c.ids.size());
    for (int id : c.ids) EXPECT_NE(table.getSysConf(id), nullptr) << id;
}

INSTANTIATE_TEST_SUITE_P(Tables, ItemFileCounts,
                         testing::Values(CountCase{"TwoZeroBytes", [] { return DataFile().count(0).bytes(); }, 0, {}},
                                         CountCase{"NoBytes", [] { return std::vector<uint8_t>(); }, 0, {}},
                                         CountCase{"OneByte", [] { return std::vector<uint8_t>{0x00}; }, 0, {}},
                                         CountCase{"CountFiveRecordsTwo",
                                                   [] {
                                                       DataFile f;
                                                       // The header promises five records but only two
                                                       // follow. Reading ends when the third finds no
                                                       // bytes, and the two whole ones stay.
                                                       f.count(5);
                                                       PackItem(f, 1, "a");
                                                       PackItem(f, 2, "b");
                                                       return f.bytes();
                                                   },
                                                   2,
                                                   {1, 2}},
                                         CountCase{"HugeCountOneRecord",
                                                   [] {
                                                       DataFile f;
                                                       // 0x7FFF is 32767, the largest count a short can
                                                       // hold. The loop has to end with the data, after one
                                                       // record, and not with the count.
                                                       f.count(0x7FFF);
                                                       PackItem(f, 4, "a");
                                                       return f.bytes();
                                                   },
                                                   1,
                                                   {4}},
                                         CountCase{"NegativeCount",
                                                   [] {
                                                       DataFile f;
                                                       // A whole record follows, yet nothing may be read.
                                                       // If the count were taken as unsigned it would be
                                                       // 65535 and record 4 would turn up in the table.
                                                       f.count(-1);
                                                       PackItem(f, 4, "a");
                                                       return f.bytes();
                                                   },
                                                   0,
                                                   {}},
                                         CountCase{"LastRecordCutShort",
                                                   [] {
                                                       DataFile f;
                                                       f.count(2);
                                                       PackItem(f, 1, "a");
                                                       // The icon claims five bytes but only one follows,
                                                       // and the number is absent. Id 2 and its name were
                                                       // already readable by then, yet a record that is not
                                                       // complete must not be stored or counted.
                                                       f.i(2).s("b").s("desc").i(1).raw({0x05, 'x'});
                                                       return f.bytes();
                                                   },
                                                   1,
                                                   {1}},
                                         CountCase{"BadLengthByte",
                                                   [] {
                                                       DataFile f;
                                                       f.count(2);
                                                       PackItem(f, 1, "a");
                                                       // 0x90 sits where the length of the name belongs,
                                                       // with just two bytes behind it. The damage costs
                                                       // record 2 only; record 1, read earlier, is kept.
                                                       f.i(2).raw({0x90, 'x', 'y'});
                                                       return f.bytes();
                                                   },
                                                   1,
                                                   {1}},
                                         CountCase{"TrailingBytesIgnored",
                                                   [] {
                                                       DataFile f;
                                                       f.count(1);
                                                       PackItem(f, 1, "a");
                                                       // Reading stops once the announced count is reached,
                                                       // so these three bytes are neither parsed nor
                                                       // treated as an error.
                                                       f.raw({1, 2, 3});
                                                       return f.bytes();
                                                   },
                                                   1,
                                                   {1}}),
                         [](const testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

TEST_F(ConfigTables, FirstRecordOfAnIdOrNameStays) {
    DataFile f;
    f.count(3);
    PackItem(f, 1, "same", 1, 10);
    PackItem(f, 1, "other", 0, 20); // id again: discarded
    PackItem(f, 2, "same", 0, 30);  // name again: found by id only
    std::vector<uint8_t> file = f.bytes();
    packConfiguration table;
    // All three records are read and counted, although the second is dropped for its repeated id.
    // That leaves a size of 2.
    EXPECT_EQ(table.loadSysConfFromBytes(file.data(), file.size()), 3);
    EXPECT_EQ(table.size(), 2u);
    // The numbers 10, 20 and 30 identify the source record: 20 here would mean that the later
    // record had overwritten the first.
    EXPECT_EQ(table.getSysConf(1)->number, 10);
    EXPECT_EQ(table.getSysConf(2)->number, 30);
    EXPECT_EQ(table.getSysConf(std::string("same")), table.getSysConf(1));
    // A record discarded for its id must not leave its name behind, or this lookup would lead to a
    // record the table does not hold.
    EXPECT_EQ(table.getSysConf(std::string("other")), nullptr);
}

TEST_F(ConfigTables, LoadingAgainChangesNothing) {
    writeAsset("dialogueData.data", DataFile().count(1).i(11).s("A").s("first").s("a.png").i(0).bytes());
    dialogueConfiguration table;
    table.loadSysConf("dialogueData.data");
    const DialogueRecord* first = table.getSysConf(11);
    // The text changes while the id stays, so a reload that replaced the record would be visible.
    writeAsset("dialogueData.data", DataFile().count(1).i(11).s("A").s("second").s("a.png").i(0).bytes());
    for (int creation = 0; creation < 100; ++creation) table.loadSysConf("dialogueData.data");
    EXPECT_EQ(table.size(), 1u);
    // The address is compared as well as the text, because callers may hold record pointers across
    // later loads.
    EXPECT_EQ(table.getSysConf(11), first);
    EXPECT_EQ(first->text, "first");
}

TEST_F(ConfigTables, MissingFileLeavesTableAsItWas) {
    writeAsset("weaponData.data", DataFile().count(1).i(3).s("Pole").s("%d").i(5).s("pole.png").bytes());
    weaponConfiguration table;
    // A missing file also gives true, so the return value does not tell whether anything was
    // loaded; the size does.
    EXPECT_TRUE(table.loadSysConf("nothere.data"));
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.getSysConf(3), nullptr);
    table.loadSysConf("weaponData.data");
    EXPECT_TRUE(table.loadSysConf("nothere.data"));
    EXPECT_EQ(table.size(), 1u);
}

TEST_F(ConfigTables, ShortFileIsReportedInTheLog) {
    // Declared before the table, so it is destroyed after it and still receives whatever the table
    // logs on its way out.
    LogCapture log;
    // Two records are announced, but the file ends after the first one's name, so not even one is
    // complete.
    writeAsset("SkillData.data", DataFile().count(2).i(6).s("Skill").bytes());
    SkillConfiguration table;
    table.loadSysConf("SkillData.data");
    EXPECT_EQ(table.size(), 0u);
    EXPECT_TRUE(log.has("Assert failed: OutPos reach buffer lastest"));
}

// Each table has its own block, so its destructor runs at the closing brace and the order of the
// lines is fixed. The whole vector is compared, which means one extra log line during construction
// would fail the test too.
TEST_F(ConfigTables, DestructionIsLogged) {
    LogCapture log;
    { packConfiguration t; }
    { SkillConfiguration t; }
    { weaponConfiguration t; }
    { dialogueConfiguration t; }
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Release packConfiguration", "Release SkillConfiguration",
                                                   "Release weaponConfiguration", "Release dialogueConfiguration"}));
}

} // namespace
