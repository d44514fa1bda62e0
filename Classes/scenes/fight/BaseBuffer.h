// One effect of a fighter's effect set: a picture that pops up at a point (scales up and back,
// then hides), or, in BloodBuffer, a damage number that rises and hides.
#pragma once
#include "stage/base/Ref.h"
#include "stage/base/Types.h"
#include "stage/sprite/Sprite.h"
#include "stage/text/LabelAtlas.h"

#include <string>

// The effects of an effect set, by number.
enum tagbuffer : int {
    kBufferSkill8 = 1,
    kBufferSkill27 = 2,
    kBufferSkill10 = 3,
    kBufferSkill6 = 4,
    kBufferSkill7 = 5,
    kBufferSkill28 = 6,
    kBufferSkill9 = 7,
    kBufferComAtk = 8,
    kBufferDodge = 9,
    kBufferRevive = 10,
    kBufferHurtNumber = 11,
    kBufferCritNumber = 12,
};

// The z order of every effect on the fight scene.
constexpr int kBufferZ = 500;

class BaseBuffer : public stage::Ref {
public:
    explicit BaseBuffer(tagbuffer tag) : m_tag(tag) {}
    ~BaseBuffer() override;

    // Adds the hidden picture of this effect to `node` (nothing when the picture is missing).
    virtual void create(stage::Node* node);
    // Shows the effect at `point` (design points); `value` is remembered (numbers show it).
    virtual void active(stage::Vec2 point, int value);
    // Stops the effect and hides it.
    virtual void destroy();
    // Whether the effect is showing.
    virtual bool alive();

    tagbuffer tag() const { return m_tag; }
    int value() const { return m_value; }
    // The picture (null when it is missing).
    stage::Sprite* sprite() const { return m_sprite.get(); }

protected:
    int m_value = 0;
    tagbuffer m_tag;
    stage::RefPtr<stage::Sprite> m_sprite;
};

class BloodBuffer : public BaseBuffer {
public:
    using BaseBuffer::BaseBuffer;
    ~BloodBuffer() override;

    // Adds the hidden digit label of this number effect to `node`.
    void create(stage::Node* node) override;
    // Shows ":" and |value| at `point`, rising 100 points in 0.8 s, then hides.
    void active(stage::Vec2 point, int value) override;
    void destroy() override;
    bool alive() override;

    stage::LabelAtlas* label() const { return m_label.get(); }
    // The text a number effect shows for `value`: ":" then the decimal absolute value.
    static std::string textFor(int value);

private:
    stage::RefPtr<stage::LabelAtlas> m_label;
};
