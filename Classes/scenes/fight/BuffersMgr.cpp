// The effect set.
#include "scenes/fight/BuffersMgr.h"

BuffersMgr::BuffersMgr(stage::Node* node) { load(node); }

BuffersMgr::~BuffersMgr() { clear(); }

void BuffersMgr::load(stage::Node* node) {
    // Overwriting a map entry would drop the old effect without its destroy(), so a reload clears
    // the set first.
    clear();
    m_node = node;
    for (int tag = kBufferSkill8; tag <= kBufferCritNumber; ++tag) {
        const tagbuffer t = static_cast<tagbuffer>(tag);
        // Tags past kBufferRevive are the damage numbers: of 1..12, the last two, 11 and 12,
        // become BloodBuffer.
        auto buffer = stage::RefPtr<BaseBuffer>::adopt(tag <= kBufferRevive ? new BaseBuffer(t) : new BloodBuffer(t));
        buffer->create(node);
        m_buffers[t] = buffer;
    }
}

void BuffersMgr::active(tagbuffer tag, stage::Vec2 point, int value) {
    if (BaseBuffer* buffer = getBuffer(tag)) buffer->active(point, value);
}

void BuffersMgr::destroy(tagbuffer tag) {
    if (BaseBuffer* buffer = getBuffer(tag)) buffer->destroy();
}

BaseBuffer* BuffersMgr::getBuffer(tagbuffer tag) {
    // find, unlike operator[], adds no null entry for an unknown tag; clear() would dereference
    // one.
    auto it = m_buffers.find(tag);
    return it == m_buffers.end() ? nullptr : it->second.get();
}

void BuffersMgr::clear() {
    for (auto& [tag, buffer] : m_buffers) {
        buffer->destroy();
        buffer = stage::RefPtr<BaseBuffer>();
    }
    m_buffers.clear();
}
