/*
 * Steps the audio setting held by DataManager and brings Music and Sound in line with it; one call
 * per step is enough, because the state before it is always the cycle's previous one.
 */
#include "scripts/kit/AudioCycle.h"

#include "scripts/foundation/DataManager.h"
#include "scripts/kit/Music.h"
#include "scripts/kit/Sound.h"

namespace clovo::AudioCycle {

AudioSetting next(AudioSetting s) {
    switch (s) {
    case AudioSetting::on: return AudioSetting::soundOnly;
    case AudioSetting::soundOnly: return AudioSetting::off;
    // Leaves the switch for the final return, which also catches a value outside the enum.
    case AudioSetting::off: break;
    }
    return AudioSetting::on;
}

AudioSetting advance() {
    Settings settings = DataManager::settings();
    AudioSetting to = next(settings.audio);
    switch (to) {
    case AudioSetting::soundOnly: Music::stop(); break;
    case AudioSetting::off: Sound::mute(); break;
    case AudioSetting::on:
        Sound::unmute();
        Music::play();
        break;
    }
    settings.audio = to;
    DataManager::setData(settings);
    return to;
}

} // namespace clovo::AudioCycle
