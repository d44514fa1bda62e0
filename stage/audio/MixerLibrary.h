// The SDL mixer library opened when the audio device is: it and its codecs (Vorbis, Opus, MIDI,
// module formats and the synthesiser behind them) are not loaded at the program's start.
#pragma once
#include <SDL_mixer.h>

#include <string>

namespace stage {

#define STAGE_MIXER_FUNCTIONS(X)                                                                                      \
    X(Mix_Init)                                                                                                       \
    X(Mix_Quit) X(Mix_OpenAudio) X(Mix_CloseAudio) X(Mix_AllocateChannels) X(Mix_LoadMUS) X(Mix_FreeMusic)            \
        X(Mix_PlayMusic) X(Mix_HaltMusic) X(Mix_PauseMusic) X(Mix_ResumeMusic) X(Mix_PlayingMusic) X(Mix_PausedMusic) \
            X(Mix_VolumeMusic) X(Mix_LoadWAV_RW) X(Mix_FreeChunk) X(Mix_PlayChannelTimed) X(Mix_HaltChannel)          \
                X(Mix_Pause) X(Mix_Resume) X(Mix_Volume)

struct MixerLibrary {
#define STAGE_MIXER_SLOT(name) decltype(&::name) name = nullptr;
    STAGE_MIXER_FUNCTIONS(STAGE_MIXER_SLOT)
#undef STAGE_MIXER_SLOT
};

// The library, opened on the first call (main thread); null, with the reason in `error`, when it
// cannot be had. Later calls return the same answer.
const MixerLibrary* mixerLibrary(std::string* error);

} // namespace stage
