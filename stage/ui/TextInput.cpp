/*
 * Keeps the single focus in one shared state and passes the host's keys to the target stored
 * there. A focus change writes the new state first, then calls focusLost() on the old target, and
 * tells the listener last, so callbacks that ask focused() already see the change.
 */
#include "stage/ui/TextInput.h"

#include "stage/base/Ref.h"
#include "stage/ui/WeakInterface.h"

namespace stage {
namespace {

struct FocusState {
    WeakInterface<TextInputTarget> target;
    std::function<void(bool)> listener;
};

FocusState& state() {
    // Never deleted, so a target destroyed while the program exits can still call unfocus().
    static FocusState* s = new FocusState();
    return *s;
}

void tell(bool focused) {
    if (state().listener) state().listener(focused);
}

// Keeps a target that is an engine object alive through a call into it.
struct Hold {
    // The cast gives null for a target that is not an engine object, and Hold then does nothing.
    explicit Hold(TextInputTarget* t) : ref(dynamic_cast<Ref*>(t)) {
        if (ref) ref->retain();
    }
    ~Hold() {
        if (ref) ref->release();
    }
    Ref* ref;
};

} // namespace

void TextInput::focus(TextInputTarget* target) {
    TextInputTarget* old = state().target.get();
    // Focusing the holder again is silent: neither focusLost() nor the listener is called.
    if (old == target) return;
    state().target.reset(target);
    if (old) {
        Hold hold(old);
        old->focusLost();
    }
    // focusLost may have moved the focus on; report what holds it now.
    tell(state().target.get() != nullptr);
}

void TextInput::unfocus(TextInputTarget* target) {
    // The comparison keeps a target that has already lost the focus from taking it away from the
    // new holder.
    if (!target || state().target.get() != target) return;
    state().target.reset();
    tell(false);
}

void TextInput::clear() {
    TextInputTarget* old = state().target.get();
    if (!old) return;
    state().target.reset();
    {
        Hold hold(old);
        old->focusLost();
    }
    tell(state().target.get() != nullptr);
}

TextInputTarget* TextInput::focused() { return state().target.get(); }

bool TextInput::insertText(const std::string& utf8) {
    TextInputTarget* t = focused();
    if (!t) return false;
    Hold hold(t);
    t->insertText(utf8);
    return true;
}

bool TextInput::deleteBackward() {
    TextInputTarget* t = focused();
    if (!t) return false;
    Hold hold(t);
    t->deleteBackward();
    return true;
}

bool TextInput::submit() {
    TextInputTarget* t = focused();
    if (!t) return false;
    Hold hold(t);
    t->submit();
    return true;
}

void TextInput::setFocusListener(std::function<void(bool)> listener) { state().listener = std::move(listener); }

} // namespace stage
