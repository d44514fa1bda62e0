// The host's side of the engine's text inputs: whichever edit box or text field has the focus gets
// the typed text, the delete key and Return.
#pragma once
#include <string>

namespace kav::desktop {

// True when an edit box or text field has the focus.
bool textInputFocused();
// Inserts UTF-8 text into the focused input; false when none has the focus.
bool insertTextIntoFocused(const std::string& text);
// Deletes the character before the caret of the focused input; false when none has the focus.
bool deleteBackwardInFocused();
// Return: the focused input submits (its delegate hears it) and gives up the focus.
bool submitFocused();

} // namespace kav::desktop
