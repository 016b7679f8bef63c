#pragma once
// Achievements and leaderboards: progress and running totals kept in the save record
// (sections "achievements" and "leaderboards") and reported to the platform's game
// service, Game Center on iOS and Google Play Games on Android.
//
// Gameplay code reports what happened with a base key ("pull_my_tail", "galaxy_2_check",
// "total_score_galaxy_1") and an amount. The stored key is the edition's form of it:
// "grp." + base key in "full" and "free", base key + "_lite" in "lite". A key the
// edition's record does not hold is ignored.
//
// update(base key, amount, absolute):
//   score = absolute ? amount : score + amount; percent = score / goal * 100 (not capped).
//   An entry already unlocked changes no more. Signed in: the achievement is reported
//   (below); signed out: the entry is marked uploadFailed. The section is saved.
//   Signed out, unlocked stays false even past the goal; the report after the next
//   sign-in completes it.
// Reporting (stored key, percent): percent >= 100 sets unlocked. Game Center gets every
//   report (identifier = stored key, with the completion banner). Google Play Games gets
//   only reports of 100 or more, under the 18-character id that config.json gives the
//   stored key (googlePlayGames.achievements.<stored key>); below 100 nothing is sent and
//   uploadFailed keeps its value. The answer sets uploadFailed = !success and saves.
// updateHighscore(base key, amount): total = score + amount; signed in: submitted
//   (category = stored key on Game Center, googlePlayGames.leaderboards.<stored key> on
//   Google Play Games), signed out: marked uploadFailed; saved. The answer sets
//   uploadFailed = !success and saves.
// Each time the player becomes signed in, every entry of the edition marked uploadFailed
//   is sent again: achievements with score / goal * 100, then leaderboard totals.
//
// Sign-in:
//   Game Center: a report with data = true signs the player in (and runs the retry);
//     one without signs out, and unless it is the answer to the initialisation itself
//     (type "init") the service is initialised again 60 s later.
//   Google Play Games: a report without an error starts a sign-in request marked as
//     started by the user; one with an error signs out and initialises again 60 s later.
//     A failed sign-in signs out and tries again 60 s later: a sign-in request when the
//     service says it is connected, an initialisation otherwise. A successful one signs in
//     and runs the retry.
//   The 60 s waits are plain platform timers (scene changes do not cancel them); at most
//   one is pending, a newer one replaces it.
//
// The provider follows the platform flags: "gamecenter" on iOS, "google" on Android, none
// elsewhere. With no provider (the desktop) nothing is sent: updates are stored and marked
// uploadFailed. The implementation comes from engine::gameservice::provider(); when the
// installed provider is not the platform's service the module runs without one.

#include <functional>
#include <string>

namespace clovo::Achievements {

// Start-up (iOS and Android): registers for the application-start event and, when it
// arrives, initialises the game service with the sign-in listener.
void initialize();
void init(); // the same

// Adds progress to an achievement (absolute: the amount is the new score).
void update(const std::string& baseKey, double amount, bool absolute = false);
// Adds to a leaderboard total.
void updateHighscore(const std::string& baseKey, double amount);

bool isLoggedIn();
// A sign-in on the player's request. Game Center: outside the simulator and with a
// network, opens the Game Center app ("gamecenter:"); in the simulator one console line.
// Google Play Games: initialises the service again (which leads to a sign-in request).
void logIn();

// The service's own views (the main menu opens them when the player is signed in).
bool showAchievements();
bool showLeaderboards();

// The stored key of a base key in the edition in force (`flavor`); clovo::storedKey
// gives it for any edition.
std::string storedKey(const std::string& baseKey);
// "gamecenter", "google" or "" (no provider) for the platform flags in force.
std::string providerName();

// ---- state, for tests
bool isInitialized();
// Replaces the network test used by logIn (nullptr: testNetworkConnection).
void setNetworkTest(std::function<bool()> test);
// Signed out, not initialised, no pending retry, no network-test override.
void reset();

} // namespace clovo::Achievements
