#include "WindowsSoundEffects.h"

// The name is looked up by the editor when it loads the module (kSoundEffectsFactoryName).
extern "C" __declspec(dllexport) SoundEffects* scandeck_create_sound_effects() {
    return new WindowsSoundEffects;
}
