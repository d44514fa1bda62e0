// The fight rules. Numbers are kept small and readable; balance is not the point, a fight that
// looks like a fight and always ends is.
#include "server/fight/FightSimulator.h"

#include "server/fight/FightDice.h"

#include <algorithm>
#include <cstdint>

namespace kav::server {
namespace {

// After this many attacks the blows get heavier, so a fight between two tanks still ends soon.
constexpr int kSuddenDeathAfter = 40;
// Hard stop: the next blow after this many attacks kills (never reached in practice).
constexpr int kLastAttack = 400;

// Plays a fight out blow by blow and logs it as messages. simulateFight builds a Fight, whose
// run() alternates the attacker and calls strike() until one side dies; strike() picks the attack,
// rolls dodge, damage and critical, and changes the defender's life and seal. Skill and weapon
// powers are percentages of the attacker's attack, 100 being a plain blow. All chance comes from
// one dice sequence, so adding, removing or reordering a roll changes every later result for the
// same seed.
int skillPower(int skill, int level) {
    int base = 140;
    switch (skill) {
    case 6: base = 150; break;
    case 7: base = 170; break;
    case 8: base = 140; break;
    case 9: base = 160; break;
    case 10: base = 180; break;
    case 27: base = 200; break;
    case 28: base = 110; break;
    }
    return base + 8 * std::max(0, level - 1);
}

// A big knife (5) at level 3 with 10 stone power gives 140 + 10 + 10 = 160 close up and 160 * 9 /
// 10 = 144 from afar. Ids start at 1, so entry 0 is only a filler.
int weaponPower(const FightWeapon& weapon, bool closeUp) {
    static const int kBase[] = {0, 115, 120, 125, 110, 140};
    int base = (weapon.id >= kFirstWeaponId && weapon.id <= kLastWeaponId) ? kBase[weapon.id] : 100;
    base += 5 * std::max(0, weapon.level - 1) + std::max(0, weapon.stonePower);
    return closeUp ? base : base * 9 / 10;
}

// Changing state of one fighter. The spec is only pointed to, so it must outlive the fight.
struct Side {
    const FighterSpec* spec;
    bool left;
    int life;
    int revivesLeft = 1;
    bool sealed = false;
};

class Fight {
public:
    Fight(const FighterSpec& left, const FighterSpec& right, uint64_t seed)
        : dice_(seed), sides_{Side{&left, true, clampLife(left.life)}, Side{&right, false, clampLife(right.life)}} {}

    FightOutcome run() {
        // The more agile side opens; on a tie the left side does.
        int attacker = sides_[1].spec->agility > sides_[0].spec->agility ? 1 : 0;
        // A turn lost to a seal counts as an attack too, so it also brings the heavier blows
        // nearer.
        for (int attack = 0;; ++attack) {
            Side& a = sides_[attacker];
            Side& d = sides_[1 - attacker];
            if (a.sealed) {
                a.sealed = false;
                emit(kFightNone, a.left, 0, 0);
            } else if (strike(a, d, attack)) {
                break;
            }
            attacker = 1 - attacker;
        }
        FightOutcome out;
        out.messages = std::move(messages_);
        // Life is 0 here only for the side that died, since a revive sets it back to 1.
        out.leftWon = sides_[1].life == 0;
        out.leftLifeLeft = sides_[0].life;
        out.rightLifeLeft = sides_[1].life;
        return out;
    }

private:
    static int clampLife(int life) { return std::clamp(life, 1, 32767); }

    void emit(int kind, bool leftSide, int sub, int value) {
        messages_.push_back(FightMessage{step_++, int8_t(kind), leftSide, int8_t(sub), value});
    }

    // One attack of `a` on `d`; true when `d` died.
    bool strike(Side& a, Side& d, int attackNumber) {
        const FighterSpec& as = *a.spec;
        const FighterSpec& ds = *d.spec;
        int power = 100;
        bool dodgeable = true;
        int dodgeBonus = 0;
        bool seals = false;
        // One roll picks the attack: with skills and weapons it is 25% skill, 35% weapon, 40%
        // plain. Without skills the weapon share grows to 60%; without weapons the plain share
        // grows to 75%.
        int roll = dice_.below(100);
        if (!as.skills.empty() && roll < 25) {
            const FightSkill& skill = as.skills[size_t(dice_.below(int(as.skills.size())))];
            emit(kFightSkillAttack, a.left, 0, skill.id);
            power = skillPower(skill.id, skill.level);
            dodgeable = false;
            seals = skill.id == kSealSkill;
        } else if (!as.weapons.empty() && roll < 60) {
            const FightWeapon& weapon = as.weapons[size_t(dice_.below(int(as.weapons.size())))];
            bool closeUp = dice_.chance(50);
            emit(kFightWeaponAttack, a.left, closeUp ? 0 : 1, weapon.id);
            power = weaponPower(weapon, closeUp);
            if (!closeUp) dodgeBonus = -4; // a thrown blow is harder to see coming
        } else {
            bool heavy = dice_.chance(20);
            emit(kFightPlainAttack, a.left, 0, heavy ? 2 : 1);
            power = heavy ? 130 : 100;
        }

        if (dodgeable) {
            // Agility 50 against an attacker's 20 gives 6 + 10 = 16%, or 12% against a weapon from
            // afar.
            int dodge = std::clamp(6 + (ds.agility - as.agility) / 3 + dodgeBonus, 2, 25);
            if (dice_.chance(dodge)) {
                emit(kFightDodge, d.left, 0, 0);
                return false;
            }
        }

        int64_t raw = int64_t(std::max(1, as.attack)) * power / 100;
        // Defence takes off half its value but leaves at least a tenth of the raw blow: attack 50
        // at power 150 is 75, defence 40 makes it 55, and the spread below turns that into 49 to
        // 60.
        int64_t damage = std::max<int64_t>(raw - std::max(0, ds.defence) / 2, std::max<int64_t>(1, raw / 10));
        damage = damage * (90 + dice_.below(21)) / 100;
        int crit = std::clamp(8 + (as.agility - ds.agility) / 4, 3, 30);
        bool critical = dice_.chance(crit);
        if (critical) damage = damage * 3 / 2;
        // Measured on full life, not on what is left: with 800 life each blow takes at least 101,
        // so eight are enough.
        if (attackNumber >= kSuddenDeathAfter) damage = std::max<int64_t>(damage, clampLife(ds.life) / 8 + 1);
        if (attackNumber >= kLastAttack) damage = d.life;
        // The spread can round a damage of 1 down to 0.
        damage = std::max<int64_t>(damage, 1);

        int kind = critical ? kFightCritHurt : kFightHurt;
        if (damage < d.life) {
            d.life -= int(damage);
            emit(kind, d.left, 0, int(damage));
            if (seals) d.sealed = true;
            return false;
        }
        // A lethal blow takes exactly the life that is left, so the bars end at 0.
        emit(kind, d.left, 0, d.life);
        d.life = 0;
        // Works once per fighter and side of the fight; the dice are not rolled once it is used
        // up.
        if (d.revivesLeft > 0 && dice_.chance(30)) {
            --d.revivesLeft;
            d.life = 1;
            emit(kFightRevive, d.left, 0, 0);
            if (seals) d.sealed = true;
            return false;
        }
        emit(kFightDeath, d.left, 0, 0);
        return true;
    }

    FightDice dice_;
    Side sides_[2];
    std::vector<FightMessage> messages_;
    int32_t step_ = 0;
};

} // namespace

FightOutcome simulateFight(const FighterSpec& left, const FighterSpec& right, uint64_t seed) {
    return Fight(left, right, seed).run();
}

} // namespace kav::server
