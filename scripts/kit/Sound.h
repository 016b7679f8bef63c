#pragma once
// Sound effects by name on a pool of audio channels.
//
// The game knows 21 effects (Sfx::button, Sfx::cowbell, Sfx::fart_1 ... see effects());
// each is a WAV file in audio/ (Sfx::button, named "button", -> "audio/Button.wav"). Names
// as text come in only with data (parseSfx). A scene declares what it needs with
// load(needs); effects it no longer needs are released, the others stay loaded across the
// scene change. Channel 1 belongs to the music (Music reserves it); effects play on the
// channels above the reservation, 2 to 32.
//
// Playing. play(name, options) takes the lowest pool channel that is idle and not still
// held by an effect that ended less than 100 ms ago, and answers:
//   * a PlayResult with the slot (1, 2, ... per effect: the copies playing at once) and
//     the channel;
//   * a PlayResult with override = true when every pool channel was busy (nothing plays;
//     an onComplete of a sound that doesn't repeat still runs after the sound's length);
//   * nothing (std::nullopt) when the effect isn't loaded, or is being released (a scene's
//     load no longer needs it and its last copies are fading), with the console line
//     "Sound '<name>' has not been loaded!".
// Overlapping copies of one effect share its volume v: with k copies each channel plays at
// v / k (maximum volume v), and the survivors get louder again as copies end.
// play(list, options) plays a random one of the list and, each time it ends, another
// random one (repeats possible) until stop(list); a `loops` option is ignored for lists.
//
// Ending. When a sound on a channel ends, by running out or by a fade, the channel is
// released 100 ms later: its volume and maximum volume go back to 0.5, its pitch back to
// 1 when the start set one, its wildcard mark is removed, the other copies are re-levelled,
// and then a list plays its next pick or the caller's onComplete runs.
//
// Stopping fades out (100 ms unless told) every non-wildcard channel of an effect, one slot
// of it, or every channel of a list of effects (which also ends the list's repeats). The
// done callback runs fade + 10 ms later, once for each channel faded.
//
// Wildcards. addWildCard(channel) exempts a channel from stop, cancelAll and pauseAll (a
// button click that leads into a scene change or the pause menu); resumeAll resumes it
// like any other. The mark goes when the channel is released.
//
// Volume. mute() sets the master volume to 0 (nothing stops), unmute() to 0.5.
//
// Everything runs on the event thread; releases, done callbacks and list repeats come
// from plain one-shot platform timers, so scene changes (which cancel the tween-and-timer
// manager's timers) never leave a channel held.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace clovo {

// The game's sound effects, named as the game names them ("impact_regular").
enum class Sfx {
    beam_in, beam_out, black_hole, bounce, brake, button, cowbell, eruption, fart_1, fart_2, fart_3,
    impact_asteroid, impact_regular, impact_sun, clovo, space, ufo, volcano, whoosh, wormhole_in, wormhole_out,
};
// "impact_regular" for Sfx::impact_regular.
const char* sfxName(Sfx s);
// The effect of that name, or nothing (no console line: the reader of the data says why).
std::optional<Sfx> parseSfx(std::string_view name);

} // namespace clovo

namespace clovo::Sound {

inline constexpr double kVolume = 0.5;         // effect volume, and the master volume unmuted
inline constexpr double kFadeOutMs = 100;      // default fade of stop and cancelAll
inline constexpr double kReleaseDelayMs = 100; // a finished channel is free again this much later
inline constexpr double kDoneDelayMs = 10;     // stop's done callback: fade + this

// A scene's needs: effect -> needed. An effect that is missing or false is not needed.
using Needs = std::map<Sfx, bool>;
// The same from a list of the needed effects.
Needs needs(const std::vector<Sfx>& effects);

struct Effect {
    Sfx sfx;
    const char* name; // "button"
    const char* file; // "audio/Button.wav"
};
// The 21 effects in a fixed order (the order of Sfx).
const std::vector<Effect>& effects();
// The file of an effect.
std::string fileOf(Sfx s);

struct PlayOptions {
    std::optional<double> volume = {};     // default kVolume
    std::optional<double> pitch = {};      // playback rate, 2 = an octave up
    int loops = 0;                         // extra passes; -1 for ever (ignored for lists)
    std::function<void()> onComplete = {}; // when the sound (or the list) has ended
    // Passed through to the audio layer's play:
    double fadeIn = 0;   // ms from silence to the volume
    double duration = 0; // ms of playing time after which it stops; 0: none
};

struct PlayResult {
    int slot = 0;          // 1, 2, ... (0 when override)
    int channel = 0;       // 2..32 (0 when override)
    bool override = false; // every pool channel was busy, nothing plays
};

struct StopOptions {
    double fade = kFadeOutMs;        // ms
    std::function<void()> done = {}; // fade + 10 ms later, once per channel faded
};

// Loads what is needed and not loaded, releases what is loaded and not needed (a playing
// one after a fade, once its channels are released), keeps the rest.
void load(const Needs& needs);

std::optional<PlayResult> play(Sfx effect, const PlayOptions& options = {});
std::optional<PlayResult> play(const std::vector<Sfx>& effects, const PlayOptions& options = {});

// Every non-wildcard channel of the effect.
void stop(Sfx effect, const StopOptions& options = {});
// One slot of it (slot numbers as play answered them).
void stop(Sfx effect, int slot, const StopOptions& options = {});
// The copy that play answered: an override result does nothing.
void stop(Sfx effect, const PlayResult& played, const StopOptions& options = {});
// Every non-wildcard channel of each listed effect; ends the list's repeats.
void stop(const std::vector<Sfx>& effects, const StopOptions& options = {});

// stop of every loaded effect with the default fade (list repeats end too); wildcards go on.
void cancelAll();
// Pauses every channel of every loaded effect except wildcard channels.
void pauseAll();
// Resumes every channel of every loaded effect, wildcards included.
void resumeAll();

// True when the effect is loaded and at least one slot holds a channel.
bool isPlaying(Sfx effect);

void mute();   // master volume 0
void unmute(); // master volume 0.5

void addWildCard(int channel);
void removeWildCard(int channel);
bool isWildCard(int channel);

// ---- looking inside (tests, tools)
bool isLoaded(Sfx effect);
std::vector<Sfx> loaded();
// slot -> channel of a loaded effect (empty when not loaded).
std::map<int, int> channels(Sfx effect);
// How many channels the effect was last counted to play on.
int channelCount(Sfx effect);
// Held by an effect (from its start until 100 ms after it ends).
bool isChannelInUse(int channel);
bool isChannelFading(int channel);

// Module start (volumes to 0.5, nothing loaded, every pool channel free). Every call above
// starts the module when needed; start-up needs nothing more than mute() or unmute().
void start();
// Forgets everything without touching the audio service (tests, a restarted service).
void reset();

} // namespace clovo::Sound
