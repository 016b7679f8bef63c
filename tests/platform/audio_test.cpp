// The audio service: decoding, channels, volumes, fades, loops, pitch and completions on
// the simulated backend with the virtual clock, and real playback through OpenAL Soft's
// null output.

#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "support/LogCapture.h"
#include "support/Paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

using engine::Audio;
using engine::AudioEvent;
using engine::AudioHandle;
using engine::Clock;

namespace {

// Checks the process-wide Audio service in two ways. Most tests use the simulated backend, where
// time moves only when the test advances the Clock and a sound's natural end is reported by the
// update() that follows, so ends can be pinned to the millisecond. The last tests run OpenAL in
// real time, poll update() and check only lower bounds. Service and clock are shared by all tests,
// so each set-up resets the clock and shuts the service down before init(), whatever the previous
// test left behind.
std::string fixture(const std::string& name) { return (testpaths::fixtures() / "audio" / name).string(); }

using testpaths::LogCapture;

// Simulated backend on the virtual clock, started afresh for every test.
class SimAudio : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::get().reset();
        audio().shutdown();
        ASSERT_TRUE(audio().init(true));
        // init() succeeding is not enough: the exact times in these tests hold only if the
        // simulated backend was really chosen.
        ASSERT_EQ(audio().backend(), Audio::Backend::Simulated);
        // This sound lasts 100 ms, and the expected end times below are worked out from that
        // length.
        tone = audio().loadSound(fixture("tone_100ms_mono16.wav"));
        ASSERT_TRUE(tone);
    }
    void TearDown() override { audio().shutdown(); }

    static Audio& audio() { return Audio::get(); }
    // Advances the virtual clock by whole frames, updating the service after each one.
    static void frames(int n) {
        for (int i = 0; i < n; ++i) {
            Clock::get().advance(Clock::kFrameMs);
            // Updating inside the loop lets a completion surface in the frame where it falls due,
            // not after the whole run.
            audio().update();
        }
    }
    static void ms(double t) {
        // One jump and one update, so a sound that ended on the way is reported only at the
        // landing time. Tests therefore stop 1 ms short of an expected end, check, then take the
        // last step.
        Clock::get().advance(t);
        audio().update();
    }
    Audio::PlayOptions recordTo(std::vector<AudioEvent>& events, Audio::PlayOptions o = {}) {
        // Replaces any onComplete already in the options. The list is held by reference and must
        // outlive the sound, including the report made when the sound is stopped.
        o.onComplete = [&events](const AudioEvent& e) { events.push_back(e); };
        return o;
    }

    AudioHandle tone;
    // Completions seen; a member so that sounds still playing at the end of a test can
    // report to it when TearDown shuts the service down.
    std::vector<AudioEvent> events;
};

} // namespace

// ---------------------------------------------------------------- loading

TEST(AudioLoad, DecodesEveryFixtureToItsExactLength) {
    Clock::get().reset();
    Audio::get().shutdown();
    ASSERT_TRUE(Audio::get().init(true));
    // WAV lengths follow from the sample count and must match exactly; MP3 gets 30 ms of slack, a
    // little over one frame of 1152 samples at 44.1 kHz (about 26 ms).
    struct Case { const char* file; bool stream; double ms; double tolerance; };
    const Case cases[] = {
        {"tone_100ms_mono16.wav", false, 100, 1e-9},
        {"tone_200ms_stereo8.wav", false, 200, 1e-9},
        {"tone_50ms_float.wav", false, 50, 1e-9},
        {"tone_100ms_mono16.wav", true, 100, 1e-9},
        // MP3 frames are 1152 samples; the encoder's tag lets the decoder trim its padding.
        {"tune_500ms.mp3", true, 500, 30},
        {"tune_500ms.mp3", false, 500, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.stream ? " as stream" : " as sound"));
        AudioHandle h = c.stream ? Audio::get().loadStream(fixture(c.file)) : Audio::get().loadSound(fixture(c.file));
        ASSERT_TRUE(h);
        EXPECT_EQ(Audio::get().isStream(h), c.stream);
        EXPECT_NEAR(Audio::get().getDuration(h), c.ms, c.tolerance);
    }
    // There is no fixture to clean up here. A failed ASSERT returns before this line, which is
    // harmless because every set-up shuts the service down first.
    Audio::get().shutdown();
}

TEST(AudioLoad, MissingOrCorruptFilesLogOneLineAndGiveAnEmptyHandle) {
    Clock::get().reset();
    Audio::get().shutdown();
    ASSERT_TRUE(Audio::get().init(true));
    for (const char* name : {"no_such_file.wav", "truncated.wav", "not_audio.wav"}) {
        for (bool stream : {false, true}) {
            SCOPED_TRACE(std::string(name) + (stream ? " as stream" : " as sound"));
            // Created anew for each load, so the count of one line belongs to this file and this
            // loader alone.
            LogCapture log;
            AudioHandle h = stream ? Audio::get().loadStream(fixture(name)) : Audio::get().loadSound(fixture(name));
            EXPECT_FALSE(h);
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_NE(log.lines[0].find(name), std::string::npos) << log.lines[0];
            // An empty handle may be passed on without a check: play() answers 0, meaning no
            // channel, and occupies none.
            EXPECT_EQ(Audio::get().play(h), 0);
            EXPECT_EQ(Audio::get().getDuration(h), 0);
            EXPECT_EQ(Audio::get().usedChannels(), 0);
        }
    }
    Audio::get().shutdown();
}

// ---------------------------------------------------------------- channels

TEST_F(SimAudio, ReservedChannelsAreOnlyUsedWhenAskedFor) {
    EXPECT_EQ(audio().reserveChannels(1), 1);
    // Automatic choice skips channel 1, leaving 31 of the 32 channels. A play that names channel 1
    // still gets it, as shown further down.
    EXPECT_EQ(audio().findFreeChannel(), 2);
    EXPECT_EQ(audio().freeChannels(), 31);
    EXPECT_EQ(audio().play(tone), 2);
    EXPECT_EQ(audio().play(tone), 3);
    EXPECT_EQ(audio().play(tone, {.channel = 1}), 1);
    EXPECT_EQ(audio().usedChannels(), 3);
    EXPECT_EQ(audio().freeChannels(), 29);
    // Given a number, the search starts there instead of at the first unreserved channel; 33 lies
    // beyond the pool and gives 0.
    EXPECT_EQ(audio().findFreeChannel(10), 10);
    EXPECT_EQ(audio().findFreeChannel(33), 0);

    // Fill the rest of the pool: the next automatic play finds nothing.
    while (audio().findFreeChannel() != 0) ASSERT_NE(audio().play(tone), 0);
    // The loop filled channels 4 to 32; with 1, 2 and 3 already busy that makes all 32.
    EXPECT_EQ(audio().usedChannels(), 32);
    EXPECT_EQ(audio().play(tone), 0);
    EXPECT_EQ(audio().play(tone, {.channel = 33}), 0);

    // Channel 2 frees up first after a stop; it is found again.
    audio().stop(2);
    EXPECT_EQ(audio().findFreeChannel(), 2);
    EXPECT_FALSE(audio().isChannelActive(2));
    EXPECT_TRUE(audio().isChannelActive(1));
}

TEST_F(SimAudio, PlayingOnABusyChannelStopsWhatWasThere) {
    int ch = audio().play(tone, recordTo(events));
    ASSERT_EQ(ch, 1);
    // The replacement has no callback, so the single event must come from the first sound. It
    // arrives during play() itself, without an update().
    EXPECT_EQ(audio().play(tone, {.channel = ch}), ch);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].completed);
    EXPECT_TRUE(audio().isChannelPlaying(ch));
}

// ---------------------------------------------------------------- completions and loops

TEST_F(SimAudio, CompletionComesWhenTheDataRunsOut) {
    int ch = audio().play(tone, recordTo(events));
    ASSERT_EQ(ch, 1);
    frames(5); // 83 ms
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(audio().isChannelPlaying(ch));
    EXPECT_NEAR(audio().getPosition(ch), 5 * Clock::kFrameMs, 1e-6);
    // Six frames add up to the tone's full 100 ms, so the sixth update has to report the end, not
    // the seventh.
    frames(1); // 100 ms
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].completed);
    EXPECT_EQ(events[0].channel, ch);
    EXPECT_EQ(events[0].handle, tone);
    EXPECT_FALSE(audio().isChannelActive(ch));
    frames(10);
    EXPECT_EQ(events.size(), 1u) << "one completion per play";
}

TEST_F(SimAudio, LoopsRepeatTheGivenNumberOfTimesOrForEver) {
    struct Case { int loops; double endsAt; };
    // The number counts repeats after the first pass: 3 means four passes, 4 x 100 = 400 ms.
    for (Case c : {Case{0, 100}, Case{1, 200}, Case{3, 400}}) {
        SCOPED_TRACE(c.loops);
        events.clear();
        // The clock runs on from case to case, so each end is measured from its own start.
        double start = Clock::get().now();
        int ch = audio().play(tone, recordTo(events, {.loops = c.loops}));
        ms(c.endsAt - 1);
        EXPECT_TRUE(events.empty());
        ms(1);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_TRUE(events[0].completed);
        EXPECT_EQ(events[0].channel, ch);
        EXPECT_DOUBLE_EQ(Clock::get().now() - start, c.endsAt);
    }
    events.clear();
    int ch = audio().play(tone, recordTo(events, {.loops = -1}));
    ms(150);
    // The position wraps with each pass: 150 ms in, the second pass stands at 50.
    EXPECT_NEAR(audio().getPosition(ch), 50, 1e-6);
    // 600 frames are 10 seconds, about a hundred more passes without a completion.
    frames(600);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(audio().isChannelPlaying(ch));
    EXPECT_EQ(audio().stop(ch), 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].completed);
}

TEST_F(SimAudio, StopAllReportsEveryChannelAsNotCompleted) {
    for (int i = 0; i < 3; ++i) audio().play(tone, recordTo(events, {.loops = -1}));
    // Without a channel, stop() ends everything and returns how many channels it stopped. The
    // reports come in channel order.
    EXPECT_EQ(audio().stop(), 3);
    ASSERT_EQ(events.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(events[static_cast<size_t>(i)].completed);
        EXPECT_EQ(events[static_cast<size_t>(i)].channel, i + 1);
    }
    EXPECT_EQ(audio().usedChannels(), 0);
}

TEST_F(SimAudio, ACompletionMayStartTheNextSoundOnTheSameChannel) {
    std::vector<int> started;
    // The callback hands itself to the next play, so it needs a named std::function captured by
    // reference. It has to stay alive until the last sound has ended.
    std::function<void(const AudioEvent&)> again = [&](const AudioEvent& e) {
        if (started.size() < 3) started.push_back(audio().play(tone, {.channel = e.channel, .onComplete = again}));
    };
    int ch = audio().play(tone, {.channel = 5, .onComplete = again});
    ASSERT_EQ(ch, 5);
    // The first play and three restarts make four sounds of 100 ms. Each restart begins at the
    // current clock time, so one step ends exactly one sound.
    for (int i = 0; i < 4; ++i) ms(100);
    // The channel must already be free when the callback runs, and the update must not clear it
    // afterwards, or the new sound would be lost.
    EXPECT_EQ(started, (std::vector<int>{5, 5, 5}));
    EXPECT_FALSE(audio().isChannelActive(5));
}

TEST_F(SimAudio, PauseHoldsTheSoundAndResumeCarriesOn) {
    int ch = audio().play(tone, recordTo(events));
    ms(40);
    EXPECT_EQ(audio().pause(ch), 1);
    EXPECT_TRUE(audio().isChannelPaused(ch));
    // Active covers playing and paused alike: a paused sound keeps its channel.
    EXPECT_TRUE(audio().isChannelActive(ch));
    EXPECT_FALSE(audio().isChannelPlaying(ch));
    EXPECT_EQ(audio().pause(ch), 0) << "already paused";
    ms(1000);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(audio().resume(ch), 1);
    // 40 ms were played before the pause, so 60 remain; the 1000 ms spent paused do not count.
    ms(59);
    EXPECT_TRUE(events.empty());
    ms(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].completed);
}

TEST_F(SimAudio, SuspendResumesOnlyWhatItPaused) {
    int a = audio().play(tone, {.loops = -1});
    int b = audio().play(tone, {.loops = -1});
    // This pause comes from the caller before the suspend, so resumeFromSuspend() has to leave it
    // in place.
    audio().pause(b);
    audio().suspend();
    EXPECT_TRUE(audio().isChannelPaused(a));
    audio().resumeFromSuspend();
    EXPECT_TRUE(audio().isChannelPlaying(a));
    EXPECT_TRUE(audio().isChannelPaused(b));
}

TEST_F(SimAudio, DurationLimitEndsTheSoundEarly) {
    // The limit overrides the endless loop and cuts the third pass at 50 ms. Reaching it counts as
    // completed, unlike a stop.
    audio().play(tone, recordTo(events, {.loops = -1, .duration = 250}));
    ms(249);
    EXPECT_TRUE(events.empty());
    ms(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].completed);
}

TEST_F(SimAudio, DisposeStopsItsChannelsAndInvalidatesTheHandle) {
    AudioHandle other = audio().loadSound(fixture("tone_200ms_stereo8.wav"));
    int a = audio().play(tone, recordTo(events, {.loops = -1}));
    int b = audio().play(tone, recordTo(events));
    int c = audio().play(other, recordTo(events));
    audio().dispose(tone);
    // Both sounds of the handle are reported before dispose() returns, lowest channel first; the
    // sound from the other handle plays on.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].channel, a);
    EXPECT_EQ(events[1].channel, b);
    EXPECT_FALSE(events[0].completed);
    EXPECT_FALSE(audio().isLoaded(tone));
    EXPECT_EQ(audio().play(tone), 0);
    EXPECT_EQ(audio().getDuration(tone), 0);
    EXPECT_TRUE(audio().isChannelPlaying(c));
    AudioHandle fresh = audio().loadSound(fixture("tone_100ms_mono16.wav"));
    // With a fresh id for the same file, an old handle kept somewhere can never address the newly
    // loaded sound.
    EXPECT_NE(fresh, tone) << "ids are not reused";
}

// ---------------------------------------------------------------- volume and fades

TEST_F(SimAudio, VolumeIsClampedByTheChannelLimitsAndScaledByTheMaster) {
    int ch = audio().play(tone, {.loops = -1});
    EXPECT_DOUBLE_EQ(audio().getVolume(ch), 1.0);
    EXPECT_DOUBLE_EQ(audio().getEffectiveVolume(ch), 1.0);
    audio().setVolume(0.8, ch);
    // The audible level is the channel volume held between its minimum and maximum, then
    // multiplied by the master. Here 0.8 is cut to 0.5, and a master of 0.5 makes that 0.25. Later
    // 0.1 is raised to 0.3, which gives 0.15.
    audio().setMaxVolume(0.5, ch);
    // The getter returns what was set, not the limited value, so lifting the limit later can bring
    // the 0.8 back.
    EXPECT_DOUBLE_EQ(audio().getVolume(ch), 0.8);
    EXPECT_DOUBLE_EQ(audio().getEffectiveVolume(ch), 0.5);
    audio().setVolume(0.5);
    EXPECT_DOUBLE_EQ(audio().getVolume(), 0.5);
    EXPECT_DOUBLE_EQ(audio().getEffectiveVolume(ch), 0.25);
    audio().setMinVolume(0.3, ch);
    audio().setVolume(0.1, ch);
    EXPECT_DOUBLE_EQ(audio().getEffectiveVolume(ch), 0.15);
    audio().setVolume(7, ch);
    EXPECT_DOUBLE_EQ(audio().getVolume(ch), 1.0);
    audio().setVolume(-1);
    EXPECT_DOUBLE_EQ(audio().getVolume(), 0.0);
    // The master is applied after the limits, so the channel's minimum of 0.3 cannot keep a muted
    // sound audible.
    EXPECT_DOUBLE_EQ(audio().getEffectiveVolume(ch), 0.0) << "muted, still playing";
    EXPECT_TRUE(audio().isChannelPlaying(ch));
    // Channel 0 sets the limit of every channel.
    audio().setMaxVolume(0.4);
    EXPECT_DOUBLE_EQ(audio().getMaxVolume(17), 0.4);
    EXPECT_FALSE(audio().setVolume(0.5, 33));
}

TEST_F(SimAudio, FadeInRisesLinearlyToTheChannelVolume) {
    // Set before anything plays: the volume belongs to the channel and is the level the fade rises
    // to.
    audio().setVolume(0.5, 1);
    int ch = audio().play(tone, {.loops = -1, .fadeIn = 200});
    ASSERT_EQ(ch, 1);
    EXPECT_DOUBLE_EQ(audio().getEffectiveVolume(ch), 0.0);
    ms(50);
    // A quarter of the fade has passed: 50 / 200 x 0.5 = 0.125.
    EXPECT_NEAR(audio().getEffectiveVolume(ch), 0.125, 1e-9);
    ms(50);
    EXPECT_NEAR(audio().getEffectiveVolume(ch), 0.25, 1e-9);
    // A pause holds the fade where it is.
    audio().pause(ch);
    ms(500);
    audio().resume(ch);
    // getFade() gives the fade factor alone, without the volume: 100 of 200 ms were played, and
    // the pause added nothing.
    EXPECT_NEAR(audio().getFade(ch), 0.5, 1e-9);
    ms(100);
    EXPECT_NEAR(audio().getEffectiveVolume(ch), 0.5, 1e-9);
    // Runs past the end of the fade to show that the level stays at the target.
    ms(100);
    EXPECT_NEAR(audio().getEffectiveVolume(ch), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(audio().getVolume(ch), 0.5);
}

TEST_F(SimAudio, FadeOutFallsToSilenceThenStopsAndKeepsTheChannelVolume) {
    audio().setVolume(0.8, 3);
    int ch = audio().play(tone, recordTo(events, {.channel = 3, .loops = -1}));
    ms(30);
    EXPECT_EQ(audio().fadeOut(ch, 200), 1);
    ms(100);
    // Halfway through, 0.8 x 0.5 = 0.4. The fade multiplies the channel volume rather than
    // changing it, so 0.8 is still there once the sound has stopped.
    EXPECT_NEAR(audio().getEffectiveVolume(ch), 0.4, 1e-9);
    ms(50);
    EXPECT_NEAR(audio().getEffectiveVolume(ch), 0.2, 1e-9);
    EXPECT_TRUE(events.empty());
    ms(50);
    ASSERT_EQ(events.size(), 1u);
    // Ending by a fade-out counts as a stop, not as a completion.
    EXPECT_FALSE(events[0].completed);
    EXPECT_FALSE(audio().isChannelActive(ch));
    EXPECT_DOUBLE_EQ(audio().getVolume(ch), 0.8);
    // The next sound on the channel is heard at full channel volume again.
    audio().play(tone, {.channel = ch});
    EXPECT_DOUBLE_EQ(audio().getEffectiveVolume(ch), 0.8);
}

TEST_F(SimAudio, FadeOutOfAFadingInSoundStartsFromWhereItIs) {
    int ch = audio().play(tone, {.loops = -1, .fadeIn = 100});
    ms(50);
    // The fade-in has reached 0.5, and the fade-out takes that as its start. Starting from full
    // would make the sound jump up; from 0.5, half of the 100 ms brings it to 0.25.
    audio().fadeOut(ch, 100);
    EXPECT_NEAR(audio().getEffectiveVolume(ch), 0.5, 1e-9);
    ms(50);
    EXPECT_NEAR(audio().getEffectiveVolume(ch), 0.25, 1e-9);
}

TEST_F(SimAudio, FadeOutOfAPausedChannelStopsItAtOnce) {
    // Otherwise its fade, which only runs while playing, would hold the channel for ever.
    int ch = audio().play(tone, recordTo(events, {.loops = -1}));
    audio().pause(ch);
    EXPECT_EQ(audio().fadeOut(ch, 100), 1);
    // The report is there although the clock has not moved and no update() has run.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].completed);
    EXPECT_FALSE(audio().isChannelActive(ch));
}

// ---------------------------------------------------------------- pitch

TEST_F(SimAudio, PitchChangesHowLongASoundLasts) {
    struct Case { double pitch; double endsAt; };
    // The length is divided by the pitch: 100 / 1.25 = 80 ms.
    for (Case c : {Case{2.0, 50}, Case{0.5, 200}, Case{1.25, 80}}) {
        SCOPED_TRACE(c.pitch);
        events.clear();
        ASSERT_TRUE(audio().setPitch(c.pitch, 4));
        double start = Clock::get().now();
        audio().play(tone, recordTo(events, {.channel = 4}));
        ms(c.endsAt - 1);
        EXPECT_TRUE(events.empty());
        ms(1);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_TRUE(events[0].completed);
        EXPECT_DOUBLE_EQ(Clock::get().now() - start, c.endsAt);
        EXPECT_DOUBLE_EQ(audio().getPitch(4), c.pitch) << "pitch belongs to the channel";
    }
    // Zero or a negative pitch would give no finite playing time, so it is refused.
    EXPECT_FALSE(audio().setPitch(0, 4));
    EXPECT_FALSE(audio().setPitch(-1, 4));
}

TEST_F(SimAudio, PitchChangedMidwayAppliesToTheRest) {
    int ch = audio().play(tone, recordTo(events));
    ms(50);                       // half played at pitch 1
    // Progress so far must be kept when the pitch changes. Dividing the whole length by 2 would
    // give 50 ms, a point already reached.
    audio().setPitch(2.0, ch);    // the other half takes 25 ms
    ms(24);
    EXPECT_TRUE(events.empty());
    ms(1);
    EXPECT_EQ(events.size(), 1u);
}

// ---------------------------------------------------------------- streams

TEST_F(SimAudio, AStreamPlaysOnOneChannelAtATimeAndStartsFromItsBeginning) {
    AudioHandle music = audio().loadStream(fixture("tune_500ms.mp3"));
    ASSERT_TRUE(music);
    // The MP3's decoded length is only near 500 ms, so the end is computed from the reported
    // duration.
    const double len = audio().getDuration(music);
    audio().reserveChannels(1);
    EXPECT_EQ(audio().play(music, recordTo(events, {.channel = 1})), 1);
    {
        LogCapture log;
        // The stream is busy on channel 1. A second play is refused with 0 and one log line,
        // although other channels are free.
        EXPECT_EQ(audio().play(music), 0);
        EXPECT_EQ(log.lines.size(), 1u);
    }
    ms(200);
    audio().pause(1);
    ms(1000);
    audio().resume(1);
    ms(len - 200 - 1);
    EXPECT_TRUE(events.empty());
    ms(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].completed);
    // Free again: it may start on another channel now.
    EXPECT_EQ(audio().play(music), 2);
}

// ---------------------------------------------------------------- OpenAL Soft

namespace {
// Polls update() in real time until `done` or the time is up.
bool pollUntil(const std::function<bool()>& done, double maxMs) {
    auto start = std::chrono::steady_clock::now();
    while (!done()) {
        // Completions are delivered from update(), so waiting without calling it would never see
        // one.
        Audio::get().update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() > maxMs)
            return false;
    }
    return true;
}
} // namespace

class OpenALAudio : public ::testing::Test {
protected:
    void SetUp() override {
        // OpenAL Soft's null output mixes in real time to nowhere: the real library runs,
        // and no test ever plays through the machine's speakers.
        setenv("ALSOFT_DRIVERS", "null", 1);
        Clock::get().reset();
        Clock::get().setMode(Clock::Mode::Real);
        Audio::get().shutdown();
        // The driver choice in the environment has to be in place before this call, because OpenAL
        // Soft reads it when it starts up.
        ASSERT_TRUE(Audio::get().init(false));
        ASSERT_EQ(Audio::get().backend(), Audio::Backend::OpenAL) << "no OpenAL device could be opened";
    }
    void TearDown() override {
        Audio::get().shutdown();
        // Leaves real mode behind, since the simulated tests advance the clock by hand and set no
        // mode themselves.
        Clock::get().reset();
    }
    std::vector<AudioEvent> events;
};

TEST_F(OpenALAudio, PlaysSoundsAndStreamsToTheirEnd) {
    // minMs is 80% of the playing time: 50 ms played three times is 150, so 120. There is no tight
    // upper bound, because a busy machine may deliver the completion late.
    struct Case { const char* file; bool stream; int loops; double minMs; };
    const Case cases[] = {
        {"tone_100ms_mono16.wav", false, 0, 80},
        {"tone_50ms_float.wav", false, 2, 120},      // counted passes queued one after another
        {"tone_200ms_stereo8.wav", true, 0, 160},    // WAV stream
        {"tune_500ms.mp3", true, 1, 800},            // MP3 stream, once repeated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Audio& a = Audio::get();
        AudioHandle h = c.stream ? a.loadStream(fixture(c.file)) : a.loadSound(fixture(c.file));
        ASSERT_TRUE(h);
        events.clear();
        a.setVolume(0.5, 2);
        // Taken before play(), so the measured time can come out too long but never too short for
        // the lower bound.
        auto start = std::chrono::steady_clock::now();
        int ch = a.play(h, {.channel = 2, .loops = c.loops,
                            .onComplete = [&](const AudioEvent& e) { events.push_back(e); }});
        ASSERT_EQ(ch, 2);
        EXPECT_TRUE(a.isChannelPlaying(ch));
        ASSERT_TRUE(pollUntil([&] { return !events.empty(); }, 5000)) << "no completion within 5 s";
        double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        EXPECT_TRUE(events[0].completed);
        EXPECT_EQ(events[0].channel, 2);
        EXPECT_GE(took, c.minMs) << "ended before its data could have played";
        EXPECT_FALSE(a.isChannelActive(ch));
        a.dispose(h);
    }
}

TEST_F(OpenALAudio, LoopingForEverKeepsPlayingUntilStopped) {
    Audio& a = Audio::get();
    AudioHandle h = a.loadSound(fixture("tone_50ms_float.wav"));
    int ch = a.play(h, {.loops = -1, .onComplete = [&](const AudioEvent& e) { events.push_back(e); }});
    ASSERT_NE(ch, 0);
    // Here running out of time is the wanted result: 300 ms would cover six passes of this sound.
    EXPECT_FALSE(pollUntil([&] { return !events.empty(); }, 300));
    EXPECT_TRUE(a.isChannelPlaying(ch));
    a.pause(ch);
    EXPECT_TRUE(a.isChannelPaused(ch));
    a.resume(ch);
    // The stop reports before it returns on this backend too; no update() runs between here and
    // the check.
    a.stop(ch);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].completed);
}
