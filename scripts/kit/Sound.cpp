/*
 * Plays effects on a pool of channels above the reserved ones. Each loaded effect has a record
 * that maps its slots to channels, and each pool channel notes which record and which start it
 * serves; the two sides must change together. A start goes through playOne(), the audio layer's
 * completion through ended(), and a delayed release() frees the channel, shares the volume anew
 * and either picks again from a list or reports completion. Public calls that reach the audio
 * layer run ensureStarted() first; reset() makes the next one set things up again.
 */
#include "scripts/kit/Sound.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>

#include "platform/RunState.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Timer.h"

namespace clovo {

namespace {

// The one list of the effects, in the order of Sfx.
const std::vector<Sound::Effect> kEffects = {
    {Sfx::beam_in, "beam_in", "audio/Beam_In.wav"},
    {Sfx::beam_out, "beam_out", "audio/Beam_Out.wav"},
    {Sfx::black_hole, "black_hole", "audio/Black_Hole.wav"},
    {Sfx::bounce, "bounce", "audio/Bounce.wav"},
    {Sfx::brake, "brake", "audio/Brake.wav"},
    {Sfx::button, "button", "audio/Button.wav"},
    {Sfx::cowbell, "cowbell", "audio/Cowbell.wav"},
    {Sfx::eruption, "eruption", "audio/Eruption.wav"},
    {Sfx::fart_1, "fart_1", "audio/Fart_1.wav"},
    {Sfx::fart_2, "fart_2", "audio/Fart_2.wav"},
    {Sfx::fart_3, "fart_3", "audio/Fart_3.wav"},
    {Sfx::impact_asteroid, "impact_asteroid", "audio/Impact_Asteroid.wav"},
    {Sfx::impact_regular, "impact_regular", "audio/Impact_Regular.wav"},
    {Sfx::impact_sun, "impact_sun", "audio/Impact_Sun.wav"},
    {Sfx::clovo, "clovo", "audio/Clovo.wav"},
    {Sfx::space, "space", "audio/Space.wav"},
    {Sfx::ufo, "ufo", "audio/Ufo.wav"},
    {Sfx::volcano, "volcano", "audio/Volcano.wav"},
    {Sfx::whoosh, "whoosh", "audio/Whoosh.wav"},
    {Sfx::wormhole_in, "wormhole_in", "audio/Wormhole_In.wav"},
    {Sfx::wormhole_out, "wormhole_out", "audio/Wormhole_Out.wav"},
};

} // namespace

// Indexes the list by the enum value, as fileOf() does, so an entry out of order would give
// another effect's name.
const char* sfxName(Sfx s) { return kEffects[static_cast<std::size_t>(s)].name; }

std::optional<Sfx> parseSfx(std::string_view name) {
    for (const auto& e : kEffects)
        if (name == e.name) return e.sfx;
    return std::nullopt;
}

} // namespace clovo

namespace clovo::Sound {

namespace {

// One loaded effect.
struct Record {
    engine::AudioHandle handle;
    std::map<int, int> slots; // slot -> channel
    int count = 0;            // channels it was last counted to play on
    double volume = kVolume;  // the volume of its last start
    bool loop = false;        // started as part of a list that is still repeating
    bool releasing = false;   // no longer needed: released once its channels are; not playable
    // Renewed at each load, so a channel from an earlier load cannot touch the slots of a later
    // one; see ownerOf().
    std::uint64_t generation = 0;
};

// What a pool channel is doing.
struct Channel {
    bool inUse = false;
    bool fading = false;
    bool pitched = false;          // the start set a pitch
    Sfx owner = Sfx::button;       // the effect
    std::uint64_t generation = 0;  // of the owner's record
    // Compared by ended() and release(), so that a late callback for an earlier sound leaves the
    // channel's present one alone.
    std::uint64_t play = 0;        // which start this is
    std::vector<Sfx> list;         // the list it was picked from, if any
    PlayOptions options;           // for the list's next pick and the completion
};

bool g_started = false;
bool g_pausedAll = false; // between pauseAll and resumeAll
std::map<Sfx, Record> g_loaded;
// One more entry than there are channels, so a channel number is the index; 0 stands for no
// channel.
std::array<Channel, engine::Audio::kChannels + 1> g_channels;
std::set<int> g_wild;
// The two counters are not set back by reset(), so a number handed out before it cannot match a
// later load or start.
std::uint64_t g_nextGeneration = 1;
std::uint64_t g_nextPlay = 1;

engine::Audio& audio() {
    return engine::Audio::get();
}

void ensureStarted() {
    if (g_started) return;
    g_started = true;
    auto& a = audio();
    a.setVolume(kVolume, 0);
    // The channels below the pool keep their own volume (the music's channel 1).
    for (int c = a.reservedChannels() + 1; c <= engine::Audio::kChannels; ++c)
        a.setVolume(kVolume, c);
    for (auto& ch : g_channels)
        ch = Channel{};
}

void notLoaded(Sfx s) {
    engine::log(std::string("Sound '") + sfxName(s) + "' has not been loaded!");
}

Record* find(Sfx s) {
    auto it = g_loaded.find(s);
    return it == g_loaded.end() ? nullptr : &it->second;
}

// A loaded effect that may be played: not one whose release is pending.
Record* playable(Sfx s) {
    Record* r = find(s);
    return r && !r->releasing ? r : nullptr;
}

Record* ownerOf(const Channel& ch) {
    Record* r = find(ch.owner);
    return r && r->generation == ch.generation ? r : nullptr;
}

void dispose(Sfx s) {
    auto it = g_loaded.find(s);
    if (it == g_loaded.end()) return;
    // The handle is copied first, since erasing the record destroys it; pointers to the record are
    // dead afterwards.
    engine::AudioHandle h = it->second.handle;
    g_loaded.erase(it);
    audio().dispose(h);
}

int freeChannel() {
    auto& a = audio();
    // With one reserved channel the search begins at 2. A channel that has gone silent is still
    // inUse until release() has run, so both conditions are needed.
    for (int c = std::max(a.reservedChannels() + 1, 1); c <= engine::Audio::kChannels; ++c)
        if (!a.isChannelActive(c) && !g_channels[c].inUse) return c;
    return 0;
}

// Every channel of the effect at its share of the volume.
void level(Record& r, bool skipFading) {
    // The channels of an effect share its volume: at 0.6 two of them get 0.3 each, and when one
    // ends the other goes back to 0.6. The maximum stays the whole 0.6. With skipFading a channel
    // that is fading out keeps its own course.
    int k = static_cast<int>(r.slots.size());
    if (k <= 0) return;
    for (auto& [slot, c] : r.slots) {
        if (skipFading && g_channels[c].fading) continue;
        audio().setVolume(r.volume / k, c);
        audio().setMaxVolume(r.volume, c);
    }
}

void fadeChannel(int c, double ms) {
    g_channels[c].fading = true;
    audio().fadeOut(c, ms);
}

void doneLater(const std::function<void()>& done, double fade) {
    if (!done) return;
    engine::timer::performWithDelay(fade + kDoneDelayMs, [done] { done(); });
}

std::optional<PlayResult> playOne(Sfx name, const PlayOptions& options, const std::vector<Sfx>& list);

// Step 8: 100 ms after a sound ended the channel is free again.
void release(int c, std::uint64_t token) {
    Channel& ch = g_channels[c];
    if (!ch.inUse || ch.play != token) return;
    // Taken out and reset before anything else, because the new pick and the completion below may
    // start a sound on this same channel.
    Channel ended = std::move(ch);
    ch = Channel{};
    auto& a = audio();
    a.setVolume(kVolume, c);
    a.setMaxVolume(kVolume, c);
    if (ended.pitched) a.setPitch(1, c);
    g_wild.erase(c);

    bool repeat = false;
    if (Record* r = ownerOf(ended)) {
        for (auto it = r->slots.begin(); it != r->slots.end(); ++it)
            if (it->second == c) {
                r->slots.erase(it);
                break;
            }
        level(*r, true);
        r->count = static_cast<int>(r->slots.size());
        // Read before dispose() can destroy the record. A single play has an empty list, so a loop
        // flag left by a list does not make it repeat.
        repeat = !ended.list.empty() && r->loop;
        if (r->releasing && r->slots.empty()) dispose(ended.owner);
    }
    if (repeat) {
        auto again = Sound::play(ended.list, ended.options);
        // A list that picks again while everything is paused (the pause menu) waits too.
        if (again && !again->override && g_pausedAll) audio().pause(again->channel);
        // The completion travels in ended.options to the new pick, so the caller hears of it only
        // when the list no longer repeats.
        if (again) return;
    }
    if (ended.options.onComplete) ended.options.onComplete();
}

void ended(int c, std::uint64_t token) {
    if (c < 1 || c > engine::Audio::kChannels) return;
    if (!g_channels[c].inUse || g_channels[c].play != token) return;
    // The channel stays inUse during this delay; release() checks the token again, since the state
    // may have changed by then.
    engine::timer::performWithDelay(kReleaseDelayMs, [c, token] { release(c, token); });
}

std::optional<PlayResult> playOne(Sfx name, const PlayOptions& options, const std::vector<Sfx>& list) {
    Record* r = playable(name);
    if (!r) {
        notLoaded(name);
        return std::nullopt;
    }
    auto& a = audio();
    int c = freeChannel();
    if (c == 0) {
        // With no channel free the caller gets a result marked as overridden, and a sound that
        // does not loop still reports completion after the time it would have taken: 1000 ms at
        // pitch 2 gives 500 ms.
        if (options.loops == 0 && options.onComplete) {
            double ms = a.getDuration(r->handle);
            if (options.pitch && *options.pitch > 0) ms /= *options.pitch;
            auto done = options.onComplete;
            engine::timer::performWithDelay(ms, [done] { done(); });
        }
        return PlayResult{0, 0, true};
    }

    Channel& ch = g_channels[c];
    ch = Channel{};
    ch.inUse = true;
    ch.owner = name;
    ch.generation = r->generation;
    ch.play = g_nextPlay++;
    ch.list = list;
    ch.options = options;
    if (options.pitch) {
        a.setPitch(*options.pitch, c);
        ch.pitched = true;
    }

    // The lowest free number: with slots 1 and 3 taken the new sound gets 2.
    int slot = 1;
    while (r->slots.count(slot))
        ++slot;
    // The volume given here applies to all channels of the effect, which level() then sets with
    // the new slot counted in.
    r->volume = options.volume.value_or(kVolume);
    r->slots[slot] = c;
    level(*r, false);
    r->count = static_cast<int>(r->slots.size());

    engine::AudioPlayOptions o;
    o.channel = c;
    o.loops = options.loops;
    o.fadeIn = options.fadeIn;
    o.duration = options.duration;
    std::uint64_t id = ch.play;
    o.onComplete = [c, id](const engine::AudioEvent&) { ended(c, id); };
    // The slot, levels and pitch are set before the start, so a refused start takes them back
    // here, and the caller's completion is not called.
    if (a.play(r->handle, o) != c) {
        engine::log(std::string("Sound '") + sfxName(name) + "' could not be played on channel " + std::to_string(c));
        r->slots.erase(slot);
        level(*r, true);
        r->count = static_cast<int>(r->slots.size());
        a.setVolume(kVolume, c);
        a.setMaxVolume(kVolume, c);
        if (ch.pitched) a.setPitch(1, c);
        ch = Channel{};
        return std::nullopt;
    }
    return PlayResult{slot, c, false};
}

} // namespace

Needs needs(const std::vector<Sfx>& effects) {
    Needs n;
    for (Sfx e : effects)
        n[e] = true;
    return n;
}

const std::vector<Effect>& effects() {
    return kEffects;
}

std::string fileOf(Sfx s) {
    return kEffects[static_cast<std::size_t>(s)].file;
}

void start() {
    ensureStarted();
}

void reset() {
    g_started = false;
    g_pausedAll = false;
    g_loaded.clear();
    for (auto& ch : g_channels)
        ch = Channel{};
    g_wild.clear();
}

void load(const Needs& needs) {
    ensureStarted();
    for (const auto& e : kEffects) {
        auto n = needs.find(e.sfx);
        bool needed = n != needs.end() && n->second;
        Record* r = find(e.sfx);
        if (!r && needed) {
            engine::AudioHandle h = audio().loadSound(e.file);
            if (!h) continue; // the audio layer named the file and the problem
            Record fresh;
            fresh.handle = h;
            fresh.generation = g_nextGeneration++;
            g_loaded.emplace(e.sfx, std::move(fresh));
        } else if (r && !needed) {
            // Ends a list's repeating first; otherwise release() would try to pick from it again.
            r->loop = false;
            if (r->slots.empty()) {
                dispose(e.sfx);
            } else {
                // Faded out first; the data goes when its last channel is released.
                r->releasing = true;
                stop(e.sfx);
            }
        } else if (r) {
            // Kept. Channels still playing stay tracked, so that a later stop or
            // cancelAll reaches them.
            r->releasing = false;
        }
    }
}

std::optional<PlayResult> play(Sfx name, const PlayOptions& options) {
    ensureStarted();
    return playOne(name, options, {});
}

std::optional<PlayResult> play(const std::vector<Sfx>& names, const PlayOptions& options) {
    ensureStarted();
    if (names.empty()) return std::nullopt;
    // Every name must be playable although only one is picked now, as a later round may pick
    // another.
    for (Sfx n : names)
        if (!playable(n)) {
            notLoaded(n);
            return std::nullopt;
        }
    // release() looks at the flag of the effect that was picked, so each name of the list gets it.
    for (Sfx n : names)
        find(n)->loop = true;
    const Sfx pick =
        names[static_cast<std::size_t>(engine::looks::random(1, static_cast<int>(names.size())) - 1)];
    PlayOptions o = options;
    o.loops = 0; // a list repeats by picking again
    return playOne(pick, o, names);
}

void stop(Sfx name, const StopOptions& options) {
    ensureStarted();
    Record* r = find(name);
    if (!r) {
        notLoaded(name);
        return;
    }
    std::vector<int> faded;
    // Channels marked as wild cards play on. The loop flag is left alone, so stopping one effect
    // does not end a list's repeating.
    for (auto& [slot, c] : r->slots)
        if (!g_wild.count(c)) faded.push_back(c);
    for (int c : faded) {
        fadeChannel(c, options.fade);
        doneLater(options.done, options.fade);
    }
}

void stop(Sfx name, int slot, const StopOptions& options) {
    ensureStarted();
    Record* r = find(name);
    if (!r) {
        notLoaded(name);
        return;
    }
    auto it = r->slots.find(slot);
    if (it == r->slots.end() || g_wild.count(it->second)) return;
    fadeChannel(it->second, options.fade);
    doneLater(options.done, options.fade);
}

void stop(Sfx name, const PlayResult& played, const StopOptions& options) {
    // An overridden play has no slot, so there is nothing to fade.
    if (played.override) return;
    stop(name, played.slot, options);
}

void stop(const std::vector<Sfx>& names, const StopOptions& options) {
    ensureStarted();
    for (Sfx n : names) {
        Record* r = find(n);
        if (!r) {
            notLoaded(n);
            continue;
        }
        r->loop = false;
    }
    // A second pass, so that the flags of the whole list are down before the first fade begins.
    // Names not loaded were already logged above.
    for (Sfx n : names)
        if (find(n)) stop(n, options);
}

void cancelAll() {
    ensureStarted();
    std::vector<Sfx> names;
    for (auto& [name, r] : g_loaded) {
        r.loop = false; // a list must not pick again once everything was cancelled
        names.push_back(name);
    }
    for (Sfx n : names)
        stop(n);
}

void pauseAll() {
    ensureStarted();
    // The loop below reaches only sounds already on a channel; this flag lets release() hold back
    // a list's next pick.
    g_pausedAll = true;
    for (auto& [name, r] : g_loaded)
        for (auto& [slot, c] : r.slots)
            if (!g_wild.count(c)) audio().pause(c);
}

void resumeAll() {
    ensureStarted();
    g_pausedAll = false;
    for (auto& [name, r] : g_loaded)
        for (auto& [slot, c] : r.slots)
            audio().resume(c);
}

bool isPlaying(Sfx name) {
    Record* r = find(name);
    // Slots are emptied by release(), so a fading sound, and one in the short delay after its end,
    // still counts.
    return r && !r->slots.empty();
}

void mute() {
    ensureStarted();
    // Writes to channel 0 only, so no level is set on the single channels; unmute() gives it back
    // the value from ensureStarted().
    audio().setVolume(0, 0);
}

void unmute() {
    ensureStarted();
    audio().setVolume(kVolume, 0);
}

void addWildCard(int channel) {
    if (channel >= 1 && channel <= engine::Audio::kChannels) g_wild.insert(channel);
}
void removeWildCard(int channel) {
    g_wild.erase(channel);
}
bool isWildCard(int channel) {
    return g_wild.count(channel) > 0;
}

bool isLoaded(Sfx name) {
    return find(name) != nullptr;
}

std::vector<Sfx> loaded() {
    std::vector<Sfx> out;
    for (const auto& [name, r] : g_loaded)
        out.push_back(name);
    return out;
}

std::map<int, int> channels(Sfx name) {
    Record* r = find(name);
    return r ? r->slots : std::map<int, int>{};
}

int channelCount(Sfx name) {
    Record* r = find(name);
    return r ? r->count : 0;
}

bool isChannelInUse(int channel) {
    return channel >= 1 && channel <= engine::Audio::kChannels && g_channels[channel].inUse;
}

bool isChannelFading(int channel) {
    return channel >= 1 && channel <= engine::Audio::kChannels && g_channels[channel].fading;
}

// Defined for its initialiser, which registers reset() under the name Sound.
const bool kRunStateRegistered = engine::runState::add("Sound", reset);

} // namespace clovo::Sound
