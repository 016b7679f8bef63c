/*
 * Turns a won run into points, writes them into the save record, and leads the player on to the
 * results screen and the next scene. LevelEnd::begin runs computeScore and updateRecords before it
 * asks for an advert, and every path after that meets in showResults, which acts once. The
 * navigation functions work on the same live galaxies and settings through pointers that may be
 * null, and hand their scene switch to leaveLevel as a continuation, so the level is stopped
 * first.
 */
#include "scripts/level/LevelEnd.h"

#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "platform/Tween.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Edition.h"
#include "scripts/kit/LoadingScreen.h"
#include "scripts/level/ResultsScreen.h"
#include "scripts/services/Achievements.h"
#include "scripts/services/AdNetwork.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace clovo {

namespace levelend {

// Two bells, 42400 ms and 0.73 of the meter give 2000 + 18 * 50 + 2190 = 5090. Inputs outside
// their range are cut to it, so the total stays between 0 and 9000; time earns nothing from 60
// seconds on.
Score computeScore(int cowbells, double levelTimeMs, double meterLeft, bool darkMatterDisabled) {
    Score s;
    s.cowbells = std::clamp(cowbells, 0, 3);
    s.seconds = static_cast<int>(std::lround(std::max(0.0, levelTimeMs) / 1000.0));
    s.cowbellPoints = 1000 * s.cowbells;
    s.timePoints = std::max(0, 60 - s.seconds) * 50;
    if (!darkMatterDisabled) {
        const double left = std::clamp(meterLeft, 0.0, 1.0);
        // 0.73 of 3000 is 2189.99... in binary: the points are whole.
        s.darkMatterPoints = static_cast<int>(std::lround(3000 * left));
        s.percentLeft = static_cast<int>(std::lround(100 * left));
        // This tests the unrounded meter: 0.996 gives a percentLeft of 100 but is not full.
        s.meterFull = meterLeft >= 1;
    }
    s.total = s.cowbellPoints + s.timePoints + s.darkMatterPoints;
    return s;
}

std::string formatTime(int seconds) {
    seconds = std::max(0, seconds);
    // Only the minutes are capped, so 6125 seconds, really 102:05, reads "99:05".
    const int minutes = std::min(99, seconds / 60);
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", minutes, seconds % 60);
    return text;
}

// Numbers count from 1 and the lists from 0, so levels[level] is already the following level and
// galaxies[galaxy] the following galaxy. After level 2 of 3, levels[2] is the third. A next galaxy
// without levels counts as the end.
Target nextTarget(const Galaxies& galaxies, int galaxy, int level) {
    if (galaxy < 1 || galaxy > static_cast<int>(galaxies.size())) return {TargetKind::theEnd, true};
    const auto& g = galaxies[galaxy - 1];
    if (level < static_cast<int>(g.levels.size())) return {TargetKind::level, g.levels[level].unlocked};
    if (galaxy < static_cast<int>(galaxies.size()) && !galaxies[galaxy].levels.empty())
        return {TargetKind::galaxy, galaxies[galaxy].unlocked};
    return {TargetKind::theEnd, true};
}

RecordsOutcome updateRecords(Galaxies& galaxies, int galaxy, int level, const Score& score) {
    RecordsOutcome out;
    // Numbers outside the record change and save nothing. LevelEnd::begin relies on this when it
    // passes an empty fallback.
    if (galaxy < 1 || galaxy > static_cast<int>(galaxies.size()) || level < 1 ||
        level > static_cast<int>(galaxies[galaxy - 1].levels.size())) {
        engine::log("Level end: no record for level " + std::to_string(galaxy) + "-" + std::to_string(level));
        out.target = nextTarget(galaxies, galaxy, level);
        return out;
    }
    auto& g = galaxies[galaxy - 1];
    auto& rec = g.levels[level - 1];
    const std::string G = std::to_string(galaxy);
    const bool lite = flavor == Edition::lite;
    bool changed = false;

    // 1. the high score
    out.previousHighscore = rec.highscore;
    // The achievement and the totals get only the improvement: 5090 after 4000 adds 1090. An equal
    // score is no new record.
    const double gain = score.total - rec.highscore;
    if (gain > 0) {
        out.newRecord = true;
        rec.highscore = score.total;
        changed = true;
        Achievements::update("galaxy_" + G + "_off_the_charts", gain);
        Achievements::updateHighscore("total_score_galaxy_" + G, gain);
        Achievements::updateHighscore(lite ? "total_score" : "total_score_global", gain);
    }

    // 2. the bells, and the galaxies they open
    const int newBells = score.cowbells - rec.cowBellsCollected;
    if (newBells > 0) {
        rec.cowBellsCollected = score.cowbells;
        g.cowBellsCollected += newBells;
        changed = true;
        if (g.cowBellsCollected >= 3 * static_cast<int>(g.levels.size()))
            Achievements::update("galaxy_" + G + "_more_cowbell", 1);
        // The bells of all galaxies count together, and reaching the threshold exactly is enough.
        // A galaxy opens along with its first level, since nothing in it could be played
        // otherwise.
        int sum = 0;
        for (const auto& each : galaxies) sum += each.cowBellsCollected;
        for (auto& each : galaxies) {
            if (each.unlocked || each.cowBellsToUnlock > sum) continue;
            each.unlocked = true;
            if (!each.levels.empty()) each.levels.front().unlocked = true;
        }
    }

    // 3. finished without dark matter
    if (score.meterFull && !rec.withoutDarkMatter) {
        rec.withoutDarkMatter = true;
        changed = true;
        if (!lite) Achievements::update("dark_what", 1);
    }

    // 4. what comes next, as the unlocks above left it
    out.target = nextTarget(galaxies, galaxy, level);
    // A following level is opened here, yet out.target.open stays false and so tells that it was
    // locked until this win. A locked galaxy is not opened: only the bells in step 2 do that.
    if (!out.target.open) {
        if (out.target.kind == TargetKind::level) {
            g.levels[level].unlocked = true;
            changed = true;
        } else if (out.target.kind == TargetKind::galaxy) {
            Achievements::update("galaxy_" + G + "_check", 1);
        }
    }

    // 5. one save
    if (changed) DataManager::setData(galaxies);
    out.galaxiesChanged = changed;
    return out;
}

namespace {

void saveSettings(Settings& s) { DataManager::setData(s); }

// Sets the level-selection page to the one a level sits on, if it has one and it differs.
void moveLevelSlide(const Navigation& nav, const LevelRecord& rec) {
    if (!nav.settings || !rec.onSlide || nav.settings->currentLevelSlide == *rec.onSlide) return;
    nav.settings->currentLevelSlide = *rec.onSlide;
    saveSettings(*nav.settings);
}

void leave(const Navigation& nav, std::function<void()> then) {
    if (nav.leaveLevel)
        nav.leaveLevel(std::move(then));
    else
        then();
}

const LevelRecord* record(const Galaxies* galaxies, int galaxy, int level) {
    if (!galaxies || galaxy < 1 || galaxy > static_cast<int>(galaxies->size())) return nullptr;
    const auto& g = (*galaxies)[galaxy - 1];
    if (level < 1 || level > static_cast<int>(g.levels.size())) return nullptr;
    return &g.levels[level - 1];
}

} // namespace

void goNext(const Navigation& nav) {
    if (!nav.galaxies) return;
    const auto target = nextTarget(*nav.galaxies, nav.galaxy, nav.level);
    const bool lastGalaxy = nav.galaxy >= static_cast<int>(nav.galaxies->size());
    switch (target.kind) {
    case TargetKind::level: {
        if (const auto* next = record(nav.galaxies, nav.galaxy, nav.level + 1)) moveLevelSlide(nav, *next);
        // The indices travel as strings because LevelLoader's json overload of load reads a number
        // as "1".
        const engine::SceneParams params(
            json{{"galaxyIndex", std::to_string(nav.galaxy)}, {"levelIndex", std::to_string(nav.level + 1)}});
        auto scene = nav.sceneGroup;
        // The lambda copies what it needs, since it may run after nav is gone. The switch waits
        // until the loading screen is fully visible.
        leave(nav, [params, scene] {
            auto loading = LoadingScreen::create();
            loading->alpha = 0;
            if (scene) engine::tween::to(scene, {{engine::Prop::Alpha, 0}}, {.time = 200});
            engine::tween::to(loading, {{engine::Prop::Alpha, 1}},
                              {.time = 200, .onComplete = [params] {
                                   engine::SceneManager::get().switchScene(params, "GamePlay");
                               }});
        });
        break;
    }
    case TargetKind::galaxy:
        if (nav.settings) {
            nav.settings->currentLevelSlide = 1;
            nav.settings->currentGalaxySlide = nav.galaxy + 1;
            saveSettings(*nav.settings);
        }
        leave(nav, [slide = nav.galaxy + 1] {
            engine::SceneManager::get().switchScene(engine::SceneParams(json{{"moveToSlide", slide}}), "GalaxySelection",
                                                    engine::SceneEffect::Crossfade);
        });
        break;
    case TargetKind::theEnd:
        // A galaxy before the last one gets here when the next has no levels; the selection still
        // moves on to it.
        if (!lastGalaxy && nav.settings) {
            nav.settings->currentLevelSlide = 1;
            nav.settings->currentGalaxySlide = nav.galaxy + 1;
            saveSettings(*nav.settings);
        }
        leave(nav, [] { engine::SceneManager::get().switchScene("Outro", engine::SceneEffect::Fade); });
        break;
    }
}

void goLevelSelection(const Navigation& nav) {
    if (const auto* rec = record(nav.galaxies, nav.galaxy, nav.level)) moveLevelSlide(nav, *rec);
    // The levels are copied before leaving, so the continuation does not touch the live record. A
    // galaxy out of range sends an empty list.
    json levels = json::array();
    if (nav.galaxies && nav.galaxy >= 1 && nav.galaxy <= static_cast<int>(nav.galaxies->size()))
        levels = json((*nav.galaxies)[nav.galaxy - 1].levels);
    leave(nav, [levels, galaxy = nav.galaxy] {
        engine::SceneManager::get().switchScene(engine::SceneParams(json{{"levels", levels}, {"galaxyIndex", galaxy}}),
                                                "LevelSelection", engine::SceneEffect::Crossfade);
    });
}

void goHome(const Navigation& nav) {
    leave(nav, [] { engine::SceneManager::get().switchScene("MainMenu", engine::SceneEffect::Crossfade); });
}

} // namespace levelend

// ---------------------------------------------------------------------------- LevelEnd

std::shared_ptr<LevelEnd> LevelEnd::start(LevelEndScene scene) {
    // begin calls shared_from_this, which throws unless a shared_ptr already owns the object, so
    // it cannot run in the constructor.
    auto end = std::make_shared<LevelEnd>(std::move(scene));
    end->begin();
    return end;
}

LevelEnd::LevelEnd(LevelEndScene scene) : scene_(std::move(scene)) {}

LevelEnd::~LevelEnd() { stop(); }

void LevelEnd::begin() {
    score_ = levelend::computeScore(scene_.cowbells, scene_.levelTimeMs, scene_.meterLeft, scene_.darkMatterDisabled);
    // The records first: a player who closes the game while the advert shows keeps them.
    Galaxies fallback;
    records_ = levelend::updateRecords(scene_.nav.galaxies ? *scene_.nav.galaxies : fallback,
                                       scene_.nav.galaxy, scene_.nav.level, score_);

    if (!AdNetwork::isActive()) {
        showResults(false);
        return;
    }
    waitingForAdvert_ = true;
    std::weak_ptr<LevelEnd> weak = shared_from_this();
    // A true result means no full-screen advert this time, and the results show at once with room
    // for a banner. Otherwise the callback continues, possibly before this call returns, which is
    // why waitingForAdvert_ is set beforehand and shown_ is checked below.
    const bool goOn = AdNetwork::showFullscreen([weak] {
        if (auto self = weak.lock()) {
            self->waitingForAdvert_ = false;
            self->showResults(false);
        }
    });
    if (goOn) {
        waitingForAdvert_ = false;
        showResults(true);
        return;
    }
    if (shown_) return; // the continuation already ran (no advert was ready)
    // Whatever the advert does, the player reaches the results screen.
    advertTimeout_ = engine::timer::performWithDelay(kAdvertTimeoutMs + 1000, [weak] {
        auto self = weak.lock();
        // After 6 seconds an advert still on screen is left alone; its own callback then brings
        // the results.
        if (!self || self->shown_ || AdNetwork::isFullscreenShowing()) return;
        engine::log("Level end: the advert did not end; showing the results");
        self->waitingForAdvert_ = false;
        self->showResults(false);
    });
}

// The callback, the timer and begin may all arrive here, and the first one wins. shown_ is set
// even without a layer to build in, so results() can still be null. The screen gets a pointer to
// scene_, so it must not outlive this object.
void LevelEnd::showResults(bool bannerRoom) {
    if (shown_ || stopped_) return;
    shown_ = true;
    waitingForAdvert_ = false;
    if (advertTimeout_) engine::timer::cancel(advertTimeout_);
    advertTimeout_.reset();
    if (!scene_.resultsLayer) return;
    ResultsScreen::Setup setup;
    setup.scene = &scene_;
    setup.score = score_;
    setup.records = records_;
    setup.bannerRoom = bannerRoom;
    setup.adverts = AdNetwork::isActive();
    results_ = std::make_unique<ResultsScreen>(setup);
}

void LevelEnd::stop() {
    // Set first and never cleared, this keeps a late advert callback from building the screen. The
    // destructor calls stop again, so results_->stop() has to bear a repeat.
    stopped_ = true;
    if (advertTimeout_) engine::timer::cancel(advertTimeout_);
    advertTimeout_.reset();
    if (results_) results_->stop();
}

} // namespace clovo
