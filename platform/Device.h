#pragma once
// Device services: the system timer, the local date, the language preference, the
// platform's name and environment, opening links, quitting, the idle timer and the
// status bar.

#include <functional>
#include <string>

namespace engine::device {

// Milliseconds since launch on the game clock (suspended time left out).
double systemTimer();

struct Date {
    int year = 1970, month = 1, day = 1; // month 1..12, day 1..31
};
// The local date: the --date of the run when one was given, otherwise today's.
Date localDate();

// The "ui" preference "language": a lower-case two-letter code such as "en" or "de".
// The run's --lang wins; otherwise the first preferred locale of the system
// (SDL_GetPreferredLocales, then LANG/LC_ALL); "en" when nothing is known.
std::string language();

// The platform's name in lower case, in the form games know it: "win", "mac os x",
// "iphone os", "android", "linux" ...
std::string platformName();
// The same name for one of SDL's platform names ("Windows" -> "win", "iOS" -> "iphone os";
// others lower-cased).
std::string platformNameFor(const std::string& sdlPlatform);
// "simulator" on desktop systems, "device" on phones and tablets.
std::string environment();
bool isSimulator();

// Opens a link with the system's handler; answers whether it could be opened. An empty
// link answers false. Headless runs open nothing: they log the link and answer true for
// a link with a scheme ("https:", "market:", "itms-apps:" ...).
bool openURL(const std::string& url);
// Tests can watch (and answer for) every link the game opens; nullptr restores the
// default behaviour.
void setUrlOpener(std::function<bool(const std::string&)> opener);

// Asks the runtime to end after the current frame (applicationExit is sent).
void quit();

// enabled = false keeps the screen from dimming and locking while the game runs.
void setIdleTimer(bool enabled);
bool idleTimerEnabled();

// Hides the device's status bar; desktop windows have none, so nothing happens there.
void hideStatusBar();

} // namespace engine::device
