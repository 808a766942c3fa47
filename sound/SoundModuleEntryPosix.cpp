#include "QtSoundEffects.h"

// The name is looked up by the editor when it loads the module (kSoundEffectsFactoryName).
extern "C" __attribute__((visibility("default"))) SoundEffects* scandeck_create_sound_effects() {
    return new QtSoundEffects;
}
