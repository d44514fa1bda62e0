// The fighters' animation tables.
#include "scenes/fight/FighterArt.h"

#include "scenes/fight/IFighter.h"

// Holds the fixed tables that turn a weapon or skill number from a fight into sheets, frame
// patterns, counts and positions. A held weapon goes through WeaponRow() to a row, and
// WeaponArtFor() gives that row's pictures; a skill is looked up by its number in its own table.
// The results point into constant tables, so callers neither free nor change them. Entries are
// filled by position, so their order must match the fields of the structs in the header.
const FightAnimation kPunchArt{"fight/comAtk/chuquan", "chuquan%d.png", 9, {301, 200}};
const FightAnimation kDeathArt{"fight/die/ss_beida", "beida%03d.png", 9, {15, 200}};
// Constants at this level are private to their file by default; the extern declarations in the
// included header are what let other files link to these three.
const FightAnimation kSkill27StrikeArt{"fight/jinengzhiming/jineng_zhiming", "zhiming%02d.png", 11, {271, 200}};

namespace {

// Stands for an animation that does not exist. Its sheet and pattern are null and its count is 0,
// so check for it before loading or formatting a name.
constexpr FightAnimation kNone{nullptr, nullptr, 0, {0, 0}};

// The index is the row from WeaponRow(): 0 for empty hands, then 1 to 5. Row 0 has no melee,
// ranged or toss pictures. Number padding differs between patterns (%02d, %03d) and must match the
// frame names in the sheet. Positions are the left fighter's: a melee x of 229 becomes 480 - 229 =
// 251 for the right one.
const WeaponArt kWeaponArt[6] = {
    {"fight/shunyi/shunyi_shunyi",
     "shunyi%03d.png",
     "shunyi001.png",
     "fight/hurt/ss_shoushang",
     "shoushang%03d.png",
     {"fight/dodge/shanbi_shanbi", "shanbi%03d.png", 6, {55, 200}},
     {"fight/revive/zhuangsi_zhuangsi", "zhuangsi%03d.png", 10, {7, 198}},
     kNone,
     {0, 0},
     kNone,
     kNone},
    {"fight/chazisy/shunyi_chazi",
     "sychazi%03d.png",
     "sychazi001.png",
     "fight/hurtchazi/ss_chazi",
     "sschazi%03d.png",
     {"fight/dodgechazi/shanbi_chazi", "zschazi%03d.png", 6, {42, 176}},
     {"fight/revivechazi/zhuangsi_chazi", "chazi%03d.png", 11, {7, 166}},
     {"fight/chazij/chazij", "chazij%02d.png", 10, {229, 169}},
     {39, 200},
     {"fight/chaziy/chaziy", "chaziy%02d.png", 8, {67, 190}},
     {"fight/throwchazi/reng_rengchazi", "renchazi%02d.png", 5, {5, 200}}},
    {"fight/xiaodaosy/shunyi_xiaodao",
     "syxiaodao%03d.png",
     "syxiaodao001.png",
     "fight/hurtxiaodao/ss_xiaodao",
     "ssxiaodao%03d.png",
     {"fight/dodgexiaodao/shanbi_xiaodao", "zsxiaodao%03d.png", 6, {45, 184}},
     {"fight/revivexiaodao/zhuangsi_xiaodao", "xiaodao%03d.png", 11, {7, 170}},
     {"fight/xiaodaoj/xiaodaojin", "xiaodaojin%03d.png", 8, {293, 192}},
     {48, 200},
     {"fight/xiaodaoy/xiaodaoyuan", "xiaodaoyuan%03d.png", 8, {69, 194}},
     {"fight/throwxiaodao/reng_rengxiaodao", "renxiaoda%02d.png", 5, {25, 200}}},
    {"fight/zhuzisy/shunyi_zhuzi",
     "syzhuzi%03d.png",
     "syzhuzi001.png",
     "fight/hurtzhuzi/ss_zhuzi",
     "sszhuzi%03d.png",
     {"fight/dodgezhuzi/shanbi_zhuzi", "zszhuzi%03d.png", 6, {45, 184}},
     {"fight/revivezhuzi/zhuangsi_zhuzi", "zhuzi%03d.png", 10, {7, 170}},
     {"fight/zhuzij/zhuzijin", "zhuzijin%03d.png", 8, {293, 192}},
     {43, 200},
     {"fight/zhuziy/zhuziyuan", "zhuziyuan%03d.png", 8, {67, 192}},
     {"fight/throwzhuzi/reng_rengzhuzi", "renzhuzi%02d.png", 5, {25, 200}}},
    {"fight/saozhousy/shunyi_saozhou",
     "sysaozhou%03d.png",
     "sysaozhou001.png",
     "fight/hurtsaozhou/ss_saozhou",
     "sssaozhou%03d.png",
     {"fight/dodgesaozhou/shanbi_saozhou", "zssaozhou%03d.png", 6, {45, 175}},
     {"fight/revivesaozhou/zhuangsi_saozhou", "saozhou%03d.png", 11, {7, 162}},
     {"fight/saozhouj/saozhoujin", "saozhoujin%03d.png", 10, {221, 164}},
     {35, 200},
     {"fight/saozhouy/saozhouyuan", "saozhouyuan%03d.png", 8, {65, 185}},
     {"fight/throwsaozhou/reng_saoba", "shaoba%02d.png", 5, {5, 200}}},
    {"fight/dadaosy/shunyi_dadao",
     "sydadao%03d.png",
     "sydadao001.png",
     "fight/hurtdadao/ss_dadao",
     "ssdadao%03d.png",
     {"fight/dodgedadao/shanbi_dadao", "zsdadao%03d.png", 6, {37, 165}},
     {"fight/revivedadao/zhuangsi_dadao", "dadao%03d.png", 11, {7, 153}},
     {"fight/dadaoj/dadaojin", "dadaojin%03d.png", 10, {221, 164}},
     {31, 200},
     {"fight/dadaoy/dadaoyuan", "dadaoyuan%03d.png", 8, {67, 180}},
     {"fight/throwdadao/reng_rengdaozi", "rendaozi%02d.png", 5, {5, 200}}},
};

// Each row starts with the skill number and then its screen effect, so skill 6 shows effect 4. The
// delays are stored as addresses of IFighter's shared values, so the values are read when used,
// not when this table is set up. Skill 27 has no row, as its strike has two parts.
const SkillArt kSkillArt[] = {
    {6,
     4,
     {"fight/jinenghuoyu/jineng_huoyu", "huoyu%03d.png", 29, {52, 183}},
     &IFighter::ACTION_DELAY01,
     &IFighter::ACTION_DELAY08,
     false},
    {7,
     5,
     {"fight/jinengwuying/jineng_wuying", "wuyin%02d.png", 22, {71, 200}},
     &IFighter::ACTION_DELAY02,
     &IFighter::ACTION_DELAY09,
     true},
    {8,
     1,
     {"fight/jinenglihua/jineng_lihua", "lihua%02d.png", 12, {47, 176}},
     &IFighter::ACTION_DELAY02,
     &IFighter::ACTION_DELAY012,
     false},
    {9,
     7,
     {"fight/jinengfenshen/jineng_fenshen", "fenshen%02d.png", 11, {70, 200}},
     &IFighter::ACTION_DELAY02,
     &IFighter::ACTION_DELAY05,
     false},
    {10,
     3,
     {"fight/jinengskill5A/jineng_skill5A", "skill5A%03d.png", 22, {42, 183}},
     &IFighter::ACTION_DELAY01,
     &IFighter::ACTION_DELAY06,
     false},
    {28,
     6,
     {"fight/jinengfengsuo/jineng_fengsuo", "fengsuo%02d.png", 10, {50, 200}},
     &IFighter::ACTION_DELAY02,
     &IFighter::ACTION_DELAY05,
     false},
};

} // namespace

// Two ranges of ids share the same five rows: 1 to 5 directly, and 29 to 33 less 28, so 29 gives
// row 1 and 33 gives row 5. Zero, negative numbers and ids between the ranges fall to row 0.
int WeaponRow(int weapon) {
    if (weapon >= 1 && weapon <= 5) return weapon;
    if (weapon >= 29 && weapon <= 33) return weapon - 28;
    return 0;
}

bool IsKnownWeapon(int weapon) { return WeaponRow(weapon) != 0; }

// Takes a row, not a weapon id: passing 29 gives the empty-handed row, so convert with WeaponRow()
// first. The range check keeps any number inside the table.
const WeaponArt& WeaponArtFor(int row) { return kWeaponArt[row >= 1 && row <= 5 ? row : 0]; }

// The skill numbers have gaps (6 to 10, then 28), so the short table is searched instead of
// indexed. Callers must handle null, which skill 27 also gives.
const SkillArt* SkillArtFor(int skill) {
    for (const SkillArt& art : kSkillArt) {
        if (art.skill == skill) return &art;
    }
    return nullptr;
}
