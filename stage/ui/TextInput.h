// Keyboard focus: at most one text target (an edit box or a text field) receives typed text at a
// time. The host (the window, the headless driver) sends what the player types to the focused
// target; the targets take and give up the focus themselves.
#pragma once
#include <functional>
#include <string>

namespace stage {

// Something that can be typed into.
class TextInputTarget {
public:
    virtual ~TextInputTarget() = default;
    // Typed text (UTF-8, possibly several characters or invalid bytes).
    virtual void insertText(const std::string& utf8) = 0;
    // The key that removes the character before the caret.
    virtual void deleteBackward() = 0;
    // The Return key.
    virtual void submit() = 0;
    // Another target took the focus (or the host cleared it); the target stops editing.
    virtual void focusLost() = 0;
};

class TextInput {
public:
    // Gives `target` the focus; the previous target, if another, hears focusLost() first.
    static void focus(TextInputTarget* target);
    // Takes the focus from `target` if it holds it (nothing is called on it).
    static void unfocus(TextInputTarget* target);
    // Takes the focus from whoever holds it; that target hears focusLost().
    static void clear();
    // The focused target, or null.
    static TextInputTarget* focused();

    // The host's keys; each returns false when no target has the focus.
    static bool insertText(const std::string& utf8);
    static bool deleteBackward();
    static bool submit();

    // Told true when a target gains the focus and false when none holds it (the host opens and
    // closes its text input); may be empty.
    static void setFocusListener(std::function<void(bool focused)> listener);
};

} // namespace stage
