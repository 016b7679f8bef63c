// Sound effects and music on the simulated audio backend with the virtual clock: the
// channel pool, the shared volume of overlapping copies, lists that repeat, stopping and
// fades, wildcards, the pitch reset, the delayed release, loading for a scene, muting,
// the music's pause and resume, and the audio setting applied at start-up.
//
// Each test writes its own short WAV effects (tones of chosen lengths) into a temporary
// resource folder, so that every length the timing depends on is known.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/TestHarness.h"
#include "scripts/services/Achievements.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Main.h"
#include "scripts/kit/Music.h"
#include "scripts/kit/Sound.h"
#include "support/LogCapture.h"
#include "support/Paths.h"

using engine::Audio;
namespace fs = std::filesystem;
namespace Sound = clovo::Sound;
using clovo::Sfx;

namespace {

// A 16-bit mono tone of the given length, with short ramps at both ends.
void writeTone(const fs::path& path, double ms) {
    const int rate = 22050;
    const int frames = static_cast<int>(std::lround(rate * ms / 1000.0));
    std::vector<std::int16_t> pcm(frames);
    for (int i = 0; i < frames; ++i) {
        double env = std::min({1.0, i / 32.0, (frames - 1 - i) / 32.0});
        pcm[i] = static_cast<std::int16_t>(8000 * env * std::sin(2 * M_PI * 440.0 * i / rate));
    }
    auto u32 = [](std::ofstream& f, std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& f, std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream f(path, std::ios::binary);
    std::uint32_t data = frames * 2;
    f.write("RIFF", 4);
    u32(f, 36 + data);
    f.write("WAVEfmt ", 8);
    u32(f, 16);
    u16(f, 1);
    u16(f, 1);
    u32(f, rate);
    u32(f, rate * 2);
    u16(f, 2);
    u16(f, 16);
    f.write("data", 4);
    u32(f, data);
    f.write(reinterpret_cast<const char*>(pcm.data()), data);
}

// A resource folder with every effect (200 ms unless given) and the music track.
fs::path makeResources(const std::string& name, const std::map<Sfx, double>& lengths = {}) {
    fs::path dir = testpaths::tempDir("sound-" + name);
    fs::create_directories(dir / "audio");
    for (const auto& e : Sound::effects()) {
        auto it = lengths.find(e.sfx);
        writeTone(dir / e.file, it == lengths.end() ? 200.0 : it->second);
    }
    fs::copy_file(testpaths::fixtures() / "audio" / "tune_500ms.mp3", dir / "audio" / "Little_Green_Man.mp3");
    fs::copy_file(testpaths::sourceDir() / "assets" / "config.json", dir / "config.json");
    return dir;
}

using testpaths::LogCapture;

Audio& audio() {
    return Audio::get();
}

// A harness on a resource folder of our own, with the sound and music modules started as
// start-up starts them.
class SoundTest : public ::testing::Test {
  protected:
    void boot(const std::map<Sfx, double>& lengths = {}) {
        resources_ = makeResources(::testing::UnitTest::GetInstance()->current_test_info()->name(), lengths);
        engine::HarnessConfig cfg;
        cfg.resourcesDir = resources_.string();
        harness_ = std::make_unique<engine::TestHarness>(cfg);
        ASSERT_TRUE(harness_->ok());
        ASSERT_EQ(audio().backend(), Audio::Backend::Simulated);
        clovo::Music::start();
        Sound::unmute();
    }
    void TearDown() override {
        harness_.reset();
        std::error_code ec;
        fs::remove_all(resources_, ec);
    }
    void advance(double ms) { harness_->advance(ms); }
    void frames(int n) { harness_->frames(n); }
    double now() const { return harness_->now(); }

    std::unique_ptr<engine::TestHarness> harness_;
    fs::path resources_;
};

const std::vector<Sfx> kFarts = {Sfx::fart_1, Sfx::fart_2, Sfx::fart_3};

} // namespace

TEST_F(SoundTest, EffectsUseTheChannelsAboveTheMusicAtHalfVolume) {
    boot();
    EXPECT_EQ(audio().reservedChannels(), 1);
    EXPECT_DOUBLE_EQ(audio().getVolume(0), 0.5);
    EXPECT_DOUBLE_EQ(audio().getVolume(1), clovo::Music::kVolume);
    for (int c = 2; c <= 32; ++c)
        EXPECT_DOUBLE_EQ(audio().getVolume(c), 0.5) << c;

    EXPECT_EQ(Sound::fileOf(Sfx::button), "audio/Button.wav");
    EXPECT_EQ(Sound::fileOf(Sfx::wormhole_out), "audio/Wormhole_Out.wav");
    EXPECT_EQ(Sound::effects().size(), 21u);

    Sound::load(Sound::needs({Sfx::button}));
    auto r = Sound::play(Sfx::button);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->override);
    EXPECT_EQ(r->slot, 1);
    EXPECT_EQ(r->channel, 2);
    EXPECT_TRUE(audio().isChannelPlaying(2));
    EXPECT_TRUE(Sound::isPlaying(Sfx::button));
}

// The effect table agrees with the asset list the sound generator works from.
TEST(SoundNames, EveryEffectHasItsFileInTheAssetList) {
    std::ifstream tsv(testpaths::sourceDir() / "assets" / "other-files.tsv");
    ASSERT_TRUE(tsv);
    std::map<std::string, std::string> listed; // name -> file
    std::string line;
    while (std::getline(tsv, line)) {
        auto tab1 = line.find('\t');
        auto tab2 = line.find('\t', tab1 + 1);
        if (tab1 == std::string::npos || line.compare(tab1 + 1, tab2 - tab1 - 1, "sound") != 0) continue;
        auto q1 = line.find("effect \"");
        ASSERT_NE(q1, std::string::npos) << line;
        auto q2 = line.find('"', q1 + 8);
        listed[line.substr(q1 + 8, q2 - q1 - 8)] = line.substr(0, tab1);
    }
    std::map<std::string, std::string> ours;
    for (const auto& e : Sound::effects())
        ours[e.name] = e.file;
    EXPECT_EQ(ours, listed);
    EXPECT_EQ(clovo::parseSfx("moo"), std::nullopt);
    for (const auto& e : Sound::effects()) {
        EXPECT_EQ(clovo::parseSfx(e.name), e.sfx);
        EXPECT_EQ(clovo::sfxName(e.sfx), std::string(e.name));
    }
}

TEST_F(SoundTest, OverlappingCopiesShareTheVolumeAndTheSurvivorsGetLouder) {
    boot({{Sfx::button, 1000}});
    Sound::load(Sound::needs({Sfx::button}));
    auto volumes = [] {
        std::vector<double> v;
        for (auto [slot, c] : Sound::channels(Sfx::button))
            v.push_back(audio().getVolume(c));
        return v;
    };

    auto a = Sound::play(Sfx::button);
    EXPECT_EQ(volumes(), std::vector<double>({0.5}));
    advance(50);
    auto b = Sound::play(Sfx::button);
    EXPECT_EQ(volumes(), std::vector<double>({0.25, 0.25}));
    advance(50);
    auto c = Sound::play(Sfx::button);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(std::vector<int>({a->channel, b->channel, c->channel}), std::vector<int>({2, 3, 4}));
    EXPECT_EQ(std::vector<int>({a->slot, b->slot, c->slot}), std::vector<int>({1, 2, 3}));
    for (double v : volumes())
        EXPECT_NEAR(v, 0.5 / 3, 1e-12);
    for (int ch : {2, 3, 4})
        EXPECT_DOUBLE_EQ(audio().getMaxVolume(ch), 0.5);
    EXPECT_EQ(Sound::channelCount(Sfx::button), 3);

    // The first copy ends at 1000 ms and lets its channel go 100 ms later; the other two
    // are still playing and go to 0.25 each.
    advance(1000 - 100 + 100 + 20);
    EXPECT_EQ(Sound::channels(Sfx::button), (std::map<int, int>{{2, 3}, {3, 4}}));
    EXPECT_EQ(volumes(), std::vector<double>({0.25, 0.25}));
    EXPECT_DOUBLE_EQ(audio().getVolume(2), 0.5); // the released channel is back at 0.5
    EXPECT_EQ(Sound::channelCount(Sfx::button), 2);

    advance(50);
    EXPECT_EQ(volumes(), std::vector<double>({0.5}));
    advance(50);
    EXPECT_TRUE(Sound::channels(Sfx::button).empty());
    EXPECT_FALSE(Sound::isPlaying(Sfx::button));
    EXPECT_EQ(Sound::channelCount(Sfx::button), 0);
}

TEST_F(SoundTest, AFinishedChannelIsHeldFor100MsAfterItsSoundEnds) {
    boot({{Sfx::button, 200}});
    Sound::load(Sound::needs({Sfx::button}));
    ASSERT_EQ(Sound::play(Sfx::button)->channel, 2);
    advance(210);
    ASSERT_FALSE(audio().isChannelActive(2)); // the sound is over ...
    EXPECT_TRUE(Sound::isChannelInUse(2));    // ... but the channel is still held
    EXPECT_TRUE(Sound::isPlaying(Sfx::button));
    EXPECT_EQ(Sound::play(Sfx::button)->channel, 3);

    advance(100);
    EXPECT_FALSE(Sound::isChannelInUse(2));
    EXPECT_EQ(Sound::play(Sfx::button)->channel, 2);
}

TEST_F(SoundTest, AListRepeatsRandomPicksUntilItIsStopped) {
    boot({{Sfx::fart_1, 150}, {Sfx::fart_2, 200}, {Sfx::fart_3, 250}});
    Sound::load(Sound::needs(kFarts));
    int completions = 0;
    Sound::PlayOptions o;
    o.loops = 3; // ignored for a list
    o.onComplete = [&] { ++completions; };
    ASSERT_TRUE(Sound::play(kFarts, o));

    // Every start of a pick: a channel that turns active.
    std::multiset<Sfx> picks;
    std::map<int, bool> wasActive;
    auto watch = [&] {
        for (const auto& name : kFarts)
            for (auto [slot, c] : Sound::channels(name)) {
                bool active = audio().isChannelActive(c);
                if (active && !wasActive[c]) picks.insert(name);
            }
        for (int c = 2; c <= 32; ++c)
            wasActive[c] = audio().isChannelActive(c);
    };
    watch();
    for (int i = 0; i < 360; ++i) { // 6 s
        frames(1);
        watch();
        int playing = 0;
        for (const auto& name : kFarts)
            playing += Sound::isPlaying(name) ? 1 : 0;
        ASSERT_EQ(playing, 1) << "one pick at a time, frame " << i;
    }
    EXPECT_GE(picks.size(), 14u);
    int distinct = 0;
    for (const auto& name : kFarts)
        distinct += picks.count(name) ? 1 : 0;
    EXPECT_GE(distinct, 2);
    EXPECT_EQ(completions, 0);

    Sound::stop(kFarts);
    std::size_t atStop = picks.size();
    for (int i = 0; i < 60; ++i) {
        frames(1);
        watch();
    }
    EXPECT_EQ(picks.size(), atStop);
    for (const auto& name : kFarts)
        EXPECT_FALSE(Sound::isPlaying(name)) << clovo::sfxName(name);
    EXPECT_EQ(completions, 1);
}

TEST_F(SoundTest, StopWithASlotFadesOnlyThatCopy) {
    boot();
    Sound::load(Sound::needs({Sfx::ufo, Sfx::button}));
    Sound::PlayOptions loop;
    loop.loops = -1;
    auto first = Sound::play(Sfx::ufo, loop);
    auto second = Sound::play(Sfx::ufo, loop);
    ASSERT_TRUE(first && second);

    int done = 0;
    Sound::stop(Sfx::ufo, *first, {.fade = 300, .done = [&] { ++done; }});
    EXPECT_TRUE(Sound::isChannelFading(first->channel));
    advance(200);
    EXPECT_GT(audio().getFade(first->channel), 0.0);
    EXPECT_LT(audio().getFade(first->channel), 1.0);
    EXPECT_EQ(done, 0);
    advance(150); // 300 ms fade + 10 ms
    EXPECT_FALSE(audio().isChannelActive(first->channel));
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(audio().isChannelPlaying(second->channel));
    advance(100); // released: the survivor has the whole volume again
    EXPECT_EQ(Sound::channels(Sfx::ufo), (std::map<int, int>{{2, second->channel}}));
    EXPECT_DOUBLE_EQ(audio().getVolume(second->channel), 0.5);

    // Without a slot every copy goes, the done callback once for each channel.
    Sound::play(Sfx::ufo, loop);
    Sound::stop(Sfx::ufo, {.done = [&] { ++done; }});
    advance(250);
    EXPECT_EQ(done, 3);
    EXPECT_FALSE(Sound::isPlaying(Sfx::ufo));

    // An override result or an empty slot stops nothing.
    auto click = Sound::play(Sfx::button);
    Sound::stop(Sfx::button, Sound::PlayResult{0, 0, true});
    Sound::stop(Sfx::button, 7);
    EXPECT_FALSE(Sound::isChannelFading(click->channel));
}

TEST_F(SoundTest, WildcardsSurviveCancelAllAndPauseAllButNotResumeAll) {
    boot({{Sfx::button, 1000}});
    Sound::load(Sound::needs({Sfx::button, Sfx::ufo}));
    auto click = Sound::play(Sfx::button);
    auto hum = Sound::play(Sfx::ufo, {.loops = -1});
    ASSERT_TRUE(click && hum);
    Sound::addWildCard(click->channel);

    Sound::pauseAll();
    EXPECT_TRUE(audio().isChannelPlaying(click->channel));
    EXPECT_TRUE(audio().isChannelPaused(hum->channel));
    audio().pause(click->channel); // paused by someone else: resumeAll takes it along
    Sound::resumeAll();
    EXPECT_TRUE(audio().isChannelPlaying(click->channel));
    EXPECT_TRUE(audio().isChannelPlaying(hum->channel));

    Sound::cancelAll();
    advance(120);
    EXPECT_FALSE(audio().isChannelActive(hum->channel));
    EXPECT_TRUE(audio().isChannelPlaying(click->channel));
    Sound::stop(Sfx::button);
    advance(120);
    EXPECT_TRUE(audio().isChannelPlaying(click->channel));

    // The mark goes with the channel's release.
    advance(1000);
    EXPECT_FALSE(Sound::isChannelInUse(click->channel));
    EXPECT_FALSE(Sound::isWildCard(click->channel));
}

TEST_F(SoundTest, AListThatPicksAgainWhilePausedWaitsForTheResume) {
    boot();
    Sound::load(Sound::needs(kFarts));
    ASSERT_EQ(Sound::play(kFarts)->channel, 2);
    advance(220); // the pick is over, its channel is about to be released
    ASSERT_FALSE(audio().isChannelActive(2));
    Sound::pauseAll();
    advance(120);
    ASSERT_TRUE(audio().isChannelActive(2)); // the next pick ...
    EXPECT_TRUE(audio().isChannelPaused(2)); // ... waits
    Sound::resumeAll();
    EXPECT_TRUE(audio().isChannelPlaying(2));
}

TEST_F(SoundTest, CancelAllEndsAListForGood) {
    boot();
    Sound::load(Sound::needs(kFarts));
    Sound::play(kFarts);
    Sound::cancelAll();
    advance(1000);
    for (const auto& name : kFarts)
        EXPECT_FALSE(Sound::isPlaying(name)) << clovo::sfxName(name);
}

TEST_F(SoundTest, APitchedEffectPlaysHigherAndTheChannelIsBackAtPitch1) {
    boot({{Sfx::cowbell, 300}});
    Sound::load(Sound::needs({Sfx::cowbell, Sfx::button}));
    for (double pitch : {1.2599210498948732, 1.4983070768766815, 2.0}) {
        SCOPED_TRACE(pitch);
        auto r = Sound::play(Sfx::cowbell, {.pitch = pitch});
        ASSERT_TRUE(r);
        ASSERT_EQ(r->channel, 2);
        EXPECT_DOUBLE_EQ(audio().getPitch(2), pitch);
        double end = 300 / pitch;
        advance(end - 20);
        EXPECT_TRUE(audio().isChannelActive(2));
        advance(40);
        EXPECT_FALSE(audio().isChannelActive(2)); // higher, so shorter
        EXPECT_DOUBLE_EQ(audio().getPitch(2), pitch);
        advance(120);
        EXPECT_DOUBLE_EQ(audio().getPitch(2), 1.0);
        auto next = Sound::play(Sfx::button);
        EXPECT_EQ(next->channel, 2);
        EXPECT_DOUBLE_EQ(audio().getPitch(2), 1.0);
        advance(400);
    }
}

TEST_F(SoundTest, UnloadedEffectsAreOneConsoleLineEach) {
    boot();
    Sound::load(Sound::needs({Sfx::button}));
    LogCapture log;
    EXPECT_FALSE(Sound::play(Sfx::cowbell));
    EXPECT_FALSE(Sound::play(std::vector<Sfx>{Sfx::button, Sfx::fart_2}));
    Sound::stop(Sfx::cowbell, 1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "Sound 'cowbell' has not been loaded!",
                             "Sound 'fart_2' has not been loaded!",
                             "Sound 'cowbell' has not been loaded!",
                         }));
    EXPECT_FALSE(Sound::isPlaying(Sfx::cowbell));
    EXPECT_FALSE(Sound::isPlaying(Sfx::button)); // the list played nothing
}

TEST_F(SoundTest, LoadKeepsWhatIsStillNeededAndReleasesTheRest) {
    boot({{Sfx::button, 1000}});
    Sound::load(Sound::needs({Sfx::button, Sfx::ufo, Sfx::space}));
    EXPECT_EQ(Sound::loaded(), (std::vector<Sfx>{Sfx::button, Sfx::space, Sfx::ufo}));
    auto click = Sound::play(Sfx::button);
    auto hum = Sound::play(Sfx::ufo, {.loops = -1});

    // The next scene: Sfx::ufo and Sfx::space are not needed; a missing name and a false flag
    // both mean not needed.
    Sound::load({{Sfx::button, true}, {Sfx::space, false}});
    EXPECT_FALSE(Sound::isLoaded(Sfx::space)); // not playing: released at once
    EXPECT_TRUE(Sound::isLoaded(Sfx::ufo));    // playing: fades first
    EXPECT_TRUE(Sound::isChannelFading(hum->channel));
    EXPECT_EQ(Sound::channels(Sfx::button).at(1), click->channel); // kept, and still tracked
    advance(250);
    EXPECT_FALSE(Sound::isLoaded(Sfx::ufo));
    EXPECT_FALSE(audio().isChannelActive(hum->channel));
    EXPECT_TRUE(audio().isChannelPlaying(click->channel));
    EXPECT_FALSE(Sound::play(Sfx::ufo));
}

// An effect the next scene no longer needs fades out and goes; until then it can be
// stopped but not played again, and a new scene that needs it again keeps it.
TEST_F(SoundTest, AnEffectWhoseReleaseIsPendingCannotBePlayed) {
    boot({{Sfx::ufo, 1000}});
    Sound::load(Sound::needs({Sfx::ufo, Sfx::button}));
    auto hum = Sound::play(Sfx::ufo, {.loops = -1});
    ASSERT_TRUE(hum && !hum->override);
    Sound::load(Sound::needs({Sfx::button}));
    ASSERT_TRUE(Sound::isLoaded(Sfx::ufo)); // still fading
    LogCapture log;
    EXPECT_FALSE(Sound::play(Sfx::ufo));
    EXPECT_FALSE(Sound::play(std::vector<Sfx>{Sfx::button, Sfx::ufo}));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Sound 'ufo' has not been loaded!",
                                                   "Sound 'ufo' has not been loaded!"}));
    EXPECT_EQ(Sound::channels(Sfx::ufo).size(), 1u); // only the fading copy
    advance(250);
    EXPECT_FALSE(Sound::isLoaded(Sfx::ufo));
    for (int c = 2; c <= 32; ++c) EXPECT_FALSE(Sound::isChannelInUse(c)) << c;

    // Needed again before the fade ended: kept and playable.
    Sound::load(Sound::needs({Sfx::ufo, Sfx::button}));
    hum = Sound::play(Sfx::ufo, {.loops = -1});
    Sound::load(Sound::needs({Sfx::button}));
    Sound::load(Sound::needs({Sfx::ufo, Sfx::button}));
    EXPECT_TRUE(Sound::play(Sfx::ufo));
}

// A click marked as a wildcard goes on into the next scene; that scene's load keeps the
// effect with its copies, so the next click shares the volume with it and the survivor
// gets louder when the first ends.
TEST_F(SoundTest, LoadKeepsTheCopiesOfAKeptEffectSoTheyShareTheVolume) {
    boot({{Sfx::button, 300}});
    Sound::load(Sound::needs({Sfx::button}));
    auto first = Sound::play(Sfx::button);
    ASSERT_TRUE(first && !first->override);
    Sound::addWildCard(first->channel);
    Sound::load(Sound::needs({Sfx::button, Sfx::cowbell}));
    Sound::cancelAll();
    advance(100);
    auto second = Sound::play(Sfx::button);
    ASSERT_TRUE(second && !second->override);
    EXPECT_EQ(second->slot, 2);
    EXPECT_DOUBLE_EQ(audio().getVolume(first->channel), 0.25);
    EXPECT_DOUBLE_EQ(audio().getVolume(second->channel), 0.25);
    advance(350); // the first has ended and its channel is released
    EXPECT_FALSE(Sound::isChannelInUse(first->channel));
    EXPECT_DOUBLE_EQ(audio().getVolume(second->channel), 0.5);
}

TEST_F(SoundTest, WithEveryChannelBusyPlayAnswersOverride) {
    boot({{Sfx::button, 1000}});
    Sound::load(Sound::needs({Sfx::button}));
    for (int i = 0; i < 31; ++i)
        ASSERT_FALSE(Sound::play(Sfx::button)->override) << i;
    int completed = 0;
    auto r = Sound::play(Sfx::button, {.onComplete = [&] { ++completed; }});
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->override);
    EXPECT_EQ(r->slot, 0);
    EXPECT_EQ(Sound::channelCount(Sfx::button), 31);
    advance(970);
    EXPECT_EQ(completed, 0);
    advance(50);
    EXPECT_EQ(completed, 1); // after the sound's length, as if it had played
    // A repeating sound gets no completion.
    Sound::play(Sfx::button, {.loops = -1, .onComplete = [&] { ++completed; }});
    advance(1200);
    EXPECT_EQ(completed, 1);
}

TEST_F(SoundTest, MutingSilencesWithoutStopping) {
    boot({{Sfx::button, 1000}});
    Sound::load(Sound::needs({Sfx::button}));
    auto r = Sound::play(Sfx::button);
    Sound::mute();
    EXPECT_DOUBLE_EQ(audio().getVolume(0), 0.0);
    EXPECT_TRUE(audio().isChannelPlaying(r->channel));
    EXPECT_DOUBLE_EQ(audio().getEffectiveVolume(r->channel), 0.0);
    Sound::unmute();
    EXPECT_DOUBLE_EQ(audio().getVolume(0), 0.5);
    EXPECT_DOUBLE_EQ(audio().getEffectiveVolume(r->channel), 0.25);
}

TEST_F(SoundTest, MusicResumesWhereItStoppedAndStartsFromTheBeginningTheFirstTime) {
    boot();
    EXPECT_FALSE(audio().isChannelActive(1));
    clovo::Music::play();
    EXPECT_TRUE(clovo::Music::isPlaying());
    EXPECT_NEAR(audio().getPosition(1), 0, 1e-9);
    EXPECT_DOUBLE_EQ(audio().getVolume(1), 0.35);
    advance(200);
    clovo::Music::stop();
    double at = audio().getPosition(1);
    EXPECT_GT(at, 150);
    advance(1000);
    EXPECT_FALSE(clovo::Music::isPlaying());
    clovo::Music::play();
    EXPECT_TRUE(clovo::Music::isPlaying());
    EXPECT_NEAR(audio().getPosition(1), at, 1e-6);
    // Effects never take the music's channel.
    Sound::load(Sound::needs({Sfx::button}));
    EXPECT_EQ(Sound::play(Sfx::button)->channel, 2);
}

// Start-up applies the saved audio setting.
class StartUpAudio : public SoundTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(StartUpAudio, AppliesTheSavedSetting) {
    const std::string setting = GetParam();
    resources_ = makeResources(std::string("startup-") + setting);
    fs::path docs = testpaths::tempDir(std::string("sound-docs-") + setting);
    std::ofstream(docs / "data.json") << R"({"settings": {"audio": ")" << setting << R"("}})";
    engine::HarnessConfig cfg;
    cfg.resourcesDir = resources_.string();
    cfg.documentsDir = docs.string();
    harness_ = std::make_unique<engine::TestHarness>(cfg);
    ASSERT_TRUE(harness_->ok());

    clovo::Main::start({.firstScene = "", .edition = "full"});
    frames(30);
    EXPECT_EQ(clovo::Music::isPlaying(), setting == "on");
    EXPECT_DOUBLE_EQ(audio().getVolume(0), setting == "off" ? 0.0 : 0.5);

    Sound::load(Sound::needs({Sfx::button}));
    auto click = Sound::play(Sfx::button);
    ASSERT_TRUE(click);
    EXPECT_TRUE(audio().isChannelPlaying(click->channel));
    EXPECT_DOUBLE_EQ(audio().getEffectiveVolume(click->channel), setting == "off" ? 0.0 : 0.25);

    harness_.reset();
    fs::remove_all(docs);
}

INSTANTIATE_TEST_SUITE_P(Settings, StartUpAudio, ::testing::Values("on", "soundOnly", "off"));
