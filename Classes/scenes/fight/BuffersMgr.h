// A fighter's effect set: the ten picture effects and the two damage numbers, made once on the
// fight scene and shown again and again.
#pragma once
#include "scenes/fight/BaseBuffer.h"

#include <map>

namespace stage {
class Node;
}

class BuffersMgr {
public:
    // Makes every effect on `node`.
    explicit BuffersMgr(stage::Node* node);
    virtual ~BuffersMgr();
    BuffersMgr(const BuffersMgr&) = delete;
    BuffersMgr& operator=(const BuffersMgr&) = delete;

    // Creates the effects with tags 1..12 on `node` (the existing ones are replaced).
    void load(stage::Node* node);
    // Shows effect `tag` at `point` with `value`; nothing for an unknown tag.
    void active(tagbuffer tag, stage::Vec2 point, int value);
    // Hides effect `tag`; nothing for an unknown tag.
    void destroy(tagbuffer tag);
    // The effect with this tag, or null.
    virtual BaseBuffer* getBuffer(tagbuffer tag);

private:
    void clear();

    std::map<tagbuffer, stage::RefPtr<BaseBuffer>> m_buffers;
    stage::Node* m_node = nullptr;
};
