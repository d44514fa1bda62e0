// The one handler every request callback passes its result through before reading the answer:
// transport failures and error answers become a message box whose OK leads to the login screen.
#pragma once
#include "shell/Singleton.h"
#include "stage/node/Node.h"

class BaseLayer;
class RecvPackage;

class ErrorLayer : public Singleton<ErrorLayer>, public stage::Node {
public:
    // Non-zero when the result was an error that is now handled (the caller stops); zero when the
    // caller should read the answer. `code` is a responseCode; `package` may be null.
    // An answer shorter than its header says counts as lost too.
    int errorHandler(int code, RecvPackage* package, BaseLayer* screen);
    // Non-zero when a read of the answer's body went past its end: the same box as for a lost
    // answer is shown on `screen` and the caller stores and shows nothing from it.
    int cutShortHandler(RecvPackage* package, BaseLayer* screen);
    // OK of every error box: hides the box and replaces the running scene with the login screen
    // (logs "target is null" when the screen that showed the box is gone).
    void msgCloseCallback(stage::Ref* sender);
    // Forgets `screen` if it is the one remembered (its destructor calls this).
    void forgetScreen(const BaseLayer* screen);
    // The screen that showed the last error box, or null.
    BaseLayer* rememberedScreen() const { return m_screen.get(); }

private:
    void showErrorBox(BaseLayer* screen, int textId);

    stage::WeakRef<BaseLayer> m_screen;
};
