// The mixer's functions, found by name in the library opened at run time.
#include "stage/audio/MixerLibrary.h"

#include "stage/base/SharedLibrary.h"

#ifndef STAGE_MIXER_LIBRARY
#define STAGE_MIXER_LIBRARY "libSDL2_mixer-2.0.so.0"
#endif

namespace stage {
namespace {

struct Loaded {
    SharedLibrary library;
    MixerLibrary functions;
    bool usable = false;
    std::string why;

    Loaded() {
        if (!library.open(STAGE_MIXER_LIBRARY, &why)) return;
#define STAGE_MIXER_RESOLVE(name) \
    if (!library.resolve(functions.name, #name, &why)) return;
        STAGE_MIXER_FUNCTIONS(STAGE_MIXER_RESOLVE)
#undef STAGE_MIXER_RESOLVE
        usable = true;
    }
};

} // namespace

const MixerLibrary* mixerLibrary(std::string* error) {
    static Loaded* loaded = new Loaded; // kept to the end: sounds may still be freed at exit
    if (!loaded->usable && error) *error = loaded->why;
    return loaded->usable ? &loaded->functions : nullptr;
}

} // namespace stage
