#pragma once
// The end of a won level: the score, the level's records, what the result unlocks, the
// achievements and leaderboards it feeds, the full-screen advert at every second level
// end and the results screen; and the navigation actions the results screen shares with
// the pause menu (next, level selection, home).
//
// The level scene owns the play; the level end only needs what this file's LevelEndScene
// holds. The scene's side of a win:
//
//   void GamePlay::onGrassPlanetReached() {
//       levelEnd_ = now; stopPlay(); Sound::cancelAll();
//       end_ = LevelEnd::start(sceneFacts());     // records written here, at once
//   }
//   void GamePlay::leaveLevel(...) { if (end_) end_->stop(); ... }
//
// Order. start() computes the score and writes the records first, and only then asks the
// advert module for a full-screen advert: a player who closes the game while an advert
// shows keeps the result. The results screen is built exactly once, after the advert has
// closed, at once when none is shown this time, and also when the advert fails to load or
// does not answer within kAdvertTimeoutMs.
//
// Numbers: `galaxy` and `level` are counted from 1, as the save record's lists are.

#include "platform/Display.h"
#include "platform/Timer.h"
#include "scripts/foundation/SaveRecord.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace clovo {

class ResultsScreen;

namespace levelend {

// ---- the score

struct Score {
    int cowbells = 0;           // collected in this run, 0 to 3
    int seconds = 0;            // the level time rounded to whole seconds
    int percentLeft = 0;        // the meter left, rounded to whole percent (0 without dark matter)
    bool meterFull = false;     // dark matter was never used (never with dark matter disabled)
    int cowbellPoints = 0;      // 1000 per bell
    int timePoints = 0;         // 50 per second under 60
    int darkMatterPoints = 0;   // 3000 x the meter left, rounded; 0 with dark matter disabled
    int total = 0;
};

// meterLeft: the dark matter's capacity, 0 to 1.
Score computeScore(int cowbells, double levelTimeMs, double meterLeft, bool darkMatterDisabled);

// Minutes (at most 99), ":" and two-digit seconds: 125 -> "2:05".
std::string formatTime(int seconds);

// ---- what comes after a level

enum class TargetKind { level, galaxy, theEnd };
struct Target {
    TargetKind kind = TargetKind::theEnd;
    bool open = true;
};
Target nextTarget(const Galaxies& galaxies, int galaxy, int level);

// What the records step changed, for the results screen.
struct RecordsOutcome {
    bool newRecord = false;
    double previousHighscore = 0;
    bool galaxiesChanged = false; // the galaxies section was saved
    Target target;                // taken after the unlocks
};

// Updates the level's records in their order (high score, bells and galaxy unlocks, the
// dark-matter mark, the next level or the galaxy check), feeds the achievements and
// leaderboards, and saves the galaxies section through DataManager when it changed.
RecordsOutcome updateRecords(Galaxies& galaxies, int galaxy, int level, const Score& score);

// ---- navigation, shared with the pause menu

struct Navigation {
    int galaxy = 1;
    int level = 1;
    Settings* settings = nullptr;        // the scene's live settings section
    Galaxies* galaxies = nullptr;        // the scene's live galaxies section (the level end writes it)
    engine::GroupPtr sceneGroup;         // faded out with the loading screen before the next level
    // The scene's leaveLevel: stops sounds, tweens and timers, then runs the continuation.
    std::function<void(std::function<void()>)> leaveLevel;
};

// next: by nextTarget (the next level behind the loading screen, the galaxy selection at
// the next galaxy, or the outro).
void goNext(const Navigation& nav);
// The level selection of this galaxy.
void goLevelSelection(const Navigation& nav);
// The main menu.
void goHome(const Navigation& nav);

} // namespace levelend

// What the level scene hands the level end.
struct LevelEndScene {
    levelend::Navigation nav;          // galaxy, level, live sections, leaveLevel
    int cowbells = 0;                  // collected in this run
    double levelTimeMs = 0;            // level end time - level clock start
    double meterLeft = 1;              // the dark matter's capacity, 0 to 1
    bool darkMatterDisabled = false;
    engine::GroupPtr resultsLayer;     // the scene's topmost layer; the screen goes in here
    std::function<void()> restartLevel;                  // the scene's restartLevel
    std::function<void()> removeBackKey;                 // the scene's back-key handler goes
    std::function<void(std::function<void()>)> setBackKey; // a new back-key handler (on release)
};

class LevelEnd : public std::enable_shared_from_this<LevelEnd> {
public:
    static constexpr double kAdvertTimeoutMs = 5000;

    // Scores the run, writes the records, then asks for the full-screen advert (when
    // adverts are active) and builds the results screen once it may show.
    static std::shared_ptr<LevelEnd> start(LevelEndScene scene);

    explicit LevelEnd(LevelEndScene scene);
    ~LevelEnd();
    LevelEnd(const LevelEnd&) = delete;
    LevelEnd& operator=(const LevelEnd&) = delete;

    // leaveLevel: the tail stops swinging, the count-up's timers and tweens end; a
    // results screen not yet built will not be built.
    void stop();

    const levelend::Score& score() const { return score_; }
    const levelend::RecordsOutcome& records() const { return records_; }
    // The results screen once built, otherwise nullptr.
    ResultsScreen* results() const { return results_.get(); }
    // True while a full-screen advert is up (the scene's buttons take no touches then).
    bool advertShowing() const { return waitingForAdvert_; }

private:
    void begin();
    void showResults(bool bannerRoom);

    LevelEndScene scene_;
    levelend::Score score_;
    levelend::RecordsOutcome records_;
    std::unique_ptr<ResultsScreen> results_;
    engine::TimerHandle advertTimeout_;
    bool waitingForAdvert_ = false;
    bool shown_ = false;
    bool stopped_ = false;
};

} // namespace clovo
