// The engine's text focus, as the host uses it.
#include "desktop/host/TextInputs.h"

#include "stage/ui/TextInput.h"

namespace kav::desktop {

bool textInputFocused() { return stage::TextInput::focused() != nullptr; }
bool insertTextIntoFocused(const std::string& text) { return stage::TextInput::insertText(text); }
bool deleteBackwardInFocused() { return stage::TextInput::deleteBackward(); }
bool submitFocused() { return stage::TextInput::submit(); }

} // namespace kav::desktop
