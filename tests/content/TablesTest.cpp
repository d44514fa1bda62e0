// The four data files: they decode as the game reads them (big-endian, 16-bit count, fields in
// order) and hold the records the fights, the pack, the weapon and skill screens and the story
// dialogues look up.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "ContentPaths.h"
#include "common/Formats.h"

namespace {

// A reader of the data-file encoding, written from the format (not from the compiler).
class Reader {
public:
    explicit Reader(std::string b) : b_(std::move(b)) {}
    // Once false this stays false, so a caller may read a whole record and check once afterwards.
    bool ok() const { return ok_; }
    // This is also true after a failed read, because fail() moves to the end; it means a full
    // decode only together with ok().
    bool atEnd() const { return p_ == b_.size(); }
    int32_t i32() {
        if (p_ + 4 > b_.size()) return fail();
        uint32_t v = 0;
        // The highest byte comes first: 00 00 01 02 gives 258.
        for (int k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(b_[p_++]);
        return static_cast<int32_t>(v);
    }
    int16_t i16() {
        if (p_ + 2 > b_.size()) return static_cast<int16_t>(fail());
        uint16_t v =
            static_cast<uint16_t>((static_cast<unsigned char>(b_[p_]) << 8) | static_cast<unsigned char>(b_[p_ + 1]));
        p_ += 2;
        // The top bit is the sign, so FF FE gives -2.
        return static_cast<int16_t>(v);
    }
    std::string str() {
        if (p_ >= b_.size()) return fail(), std::string();
        // A first byte of 0 to 127 is the length itself. 0xFF announces a two-byte length, high
        // byte first, so FF 01 2C means 300 bytes. The values 128 to 254 are refused.
        size_t n = static_cast<unsigned char>(b_[p_++]);
        if (n == 0xFF) {
            if (p_ + 2 > b_.size()) return fail(), std::string();
            n = (static_cast<unsigned char>(b_[p_]) << 8) | static_cast<unsigned char>(b_[p_ + 1]);
            p_ += 2;
        } else if (n > 127) {
            return fail(), std::string();
        }
        if (p_ + n > b_.size()) return fail(), std::string();
        std::string s = b_.substr(p_, n);
        p_ += n;
        return s;
    }

private:
    // Moving to the end makes each later read fail its own bounds check, so nothing is decoded
    // from the middle of a field. The 0 is only a filler value.
    int fail() {
        ok_ = false;
        p_ = b_.size();
        return 0;
    }
    std::string b_;
    size_t p_ = 0;
    bool ok_ = true;
};

using Field = std::variant<int32_t, std::string>;
using Record = std::vector<Field>;

// Decodes a table whose fields have the types of `shape` ('i' int, 's' string).
std::map<int32_t, Record> load(const std::string& file, const std::string& shape) {
    Reader r(contenttest::readAsset(file));
    std::map<int32_t, Record> out;
    // For an empty file this read fails and the count is 0, which is then reported as ending
    // early. A negative count skips the loop and fails the size comparison at the end.
    int count = r.i16();
    for (int i = 0; i < count && r.ok(); ++i) {
        Record rec;
        // After a failed read the loop still fills the record with zeros and empty strings; the
        // check below keeps such a record out of the map.
        for (char c : shape) rec.push_back(c == 'i' ? Field(r.i32()) : Field(r.str()));
        // The first field is the key, so a shape has to begin with 'i'; std::get throws if it
        // holds a string.
        if (r.ok()) out.emplace(std::get<int32_t>(rec[0]), rec);
    }
    EXPECT_TRUE(r.ok()) << file << " ends early";
    EXPECT_TRUE(r.atEnd()) << file << " has bytes after its records";
    // emplace keeps the first record of an id, so three records with two equal ids leave a size of
    // 2 against a count of 3.
    EXPECT_EQ(static_cast<int>(out.size()), count) << file << " repeats an id";
    return out;
}

// The index and type must agree with the shape given to load: a wrong type throws, and the index
// is not checked.
int num(const Record& r, size_t k) { return std::get<int32_t>(r[k]); }
const std::string& text(const Record& r, size_t k) { return std::get<std::string>(r[k]); }

TEST(Tables, SkillsOfTheFightsAndOfBothSkillScreensExist) {
    auto skills = load("SkillData.data", "issiis");
    for (int id = 6; id <= 28; ++id) { // 18 hero places (6..23), five faction places (24..28)
        ASSERT_TRUE(skills.count(id)) << "skill " << id;
        // The assertion above matters here, since operator[] would add an empty record for a
        // missing id and the field reads below would run past its end.
        const Record& r = skills[id];
        EXPECT_FALSE(text(r, 1).empty()) << "skill " << id;
        EXPECT_EQ(kavtools::printfConversions(text(r, 2)), std::vector<std::string>{"%d"}) << "skill " << id;
        EXPECT_NE(num(r, 3), 0) << "skill " << id << " could never be upgraded";
        EXPECT_TRUE(contenttest::manifestHasFrame(text(r, 5))) << "icon " << text(r, 5);
    }
}

TEST(Tables, TheFiveWeaponsUnderBothTheirIds) {
    auto weapons = load("weaponData.data", "issis");
    for (int id : {1, 2, 3, 4, 5, 29, 30, 31, 32, 33}) {
        ASSERT_TRUE(weapons.count(id)) << "weapon " << id;
        const Record& r = weapons[id];
        EXPECT_EQ(kavtools::printfConversions(text(r, 2)), (std::vector<std::string>{"%d", "%d"})) << "weapon " << id;
        EXPECT_TRUE(contenttest::manifestHasFrame(text(r, 4))) << "icon " << text(r, 4);
    }
    // Each high id is paired with the one 28 below it, 29 with 1 up to 33 with 5, and both must
    // have the same text in field 1.
    for (int id = 29; id <= 33; ++id) EXPECT_EQ(text(weapons[id], 1), text(weapons[id - 28], 1)) << "weapon " << id;
}

TEST(Tables, ItemsHaveIconsAndSoulStonesCarryTheirGrade) {
    auto items = load("packData.data", "issisi");
    ASSERT_FALSE(items.empty());
    for (const auto& [id, r] : items) {
        EXPECT_GT(id, 0) << "item ids start at 1 (0 means coins in the lottery)";
        EXPECT_LE(id, 127) << "soul stones and pack items travel in single bytes or shorts";
        EXPECT_FALSE(text(r, 1).empty()) << "item " << id;
        EXPECT_TRUE(num(r, 3) == 0 || num(r, 3) == 1) << "item " << id;
        EXPECT_TRUE(contenttest::manifestHasFrame(text(r, 4))) << "icon " << text(r, 4);
        EXPECT_TRUE(num(r, 5) >= 0 && num(r, 5) <= 6) << "item " << id << " has no number badge";
    }
    for (int id = 41; id <= 55; ++id) { // the soul stones set into weapon slots
        ASSERT_TRUE(items.count(id)) << "stone " << id;
        EXPECT_EQ(num(items[id], 3), 0) << "stones are set from the weapon screen, not used from the pack";
        // The grade runs 1, 2, 3 and starts over: stone 41 has 1, 43 has 3, 44 has 1 again and 55
        // has 3.
        EXPECT_EQ(num(items[id], 5), (id - 41) % 3 + 1) << "stone " << id;
    }
}

TEST(Tables, DialoguesOneToSixOfTheGuidedStart) {
    auto lines = load("dialogueData.data", "isssi");
    for (int d = 1; d <= 6; ++d) {
        int n = 0;
        while (lines.count(d * 10 + n + 1)) ++n;
        EXPECT_GE(n, 1) << "dialogue " << d << " has no line 1";
        for (int l = n + 1; l <= 9; ++l)
            EXPECT_FALSE(lines.count(d * 10 + l)) << "gap before line " << l << " of dialogue " << d;
    }
    for (const auto& [id, r] : lines) {
        EXPECT_FALSE(text(r, 2).empty()) << "line " << id;
        EXPECT_TRUE(contenttest::manifestHasFrame(text(r, 3))) << "portrait " << text(r, 3);
        // Field 1 may be empty only in records whose last field is 1.
        if (num(r, 4) != 1) {
            EXPECT_FALSE(text(r, 1).empty()) << "line " << id << " needs a speaker";
        }
    }
}

} // namespace
