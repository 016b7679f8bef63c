/*
 * Answers the game's questions about its surroundings and passes its requests on to SDL or the
 * App. Settings of the run come before what the system reports, both for the date and for the
 * language. Links go to an installed opener first, then to the headless log, and only then to SDL.
 * The opener and the idle setting are shared state for the whole process.
 */
#include "platform/Device.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>

#include "platform/App.h"
#include "platform/Clock.h"
#include "platform/Log.h"

namespace engine::device {

namespace {
std::function<bool(const std::string&)>& opener() {
    static std::function<bool(const std::string&)> f;
    return f;
}
bool idleEnabled = true;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// "de_DE.UTF-8" -> "de"; "" when no letters start it.
std::string languagePart(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // "C" and "POSIX" name the neutral locale, not a language, so the caller moves on to its next
    // source.
    if (out == "c" || out == "posix") return "";
    return out;
}
} // namespace

double systemTimer() { return Clock::get().now(); }

Date localDate() {
    const std::string& forced = App::config().date;
    // Read by position, as in "2024-03-09": year at 0, month at 5, day at 8. Another length or a
    // month or day out of range falls back to today's date.
    if (forced.size() == 10) {
        Date d;
        d.year = std::atoi(forced.substr(0, 4).c_str());
        d.month = std::atoi(forced.substr(5, 2).c_str());
        d.day = std::atoi(forced.substr(8, 2).c_str());
        if (d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31) return d;
    }
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

std::string language() {
    if (!App::config().lang.empty()) return App::config().lang;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        std::string lang;
        if (locales[0].language) lang = languagePart(locales[0].language);
        // The text was copied into lang above, so the SDL list can be freed before the answer is
        // used.
        SDL_free(locales);
        if (!lang.empty()) return lang;
    }
    // The first variable that yields a language wins; one that is unset or holds "C" is passed
    // over.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* v = std::getenv(var)) {
            std::string lang = languagePart(v);
            if (!lang.empty()) return lang;
        }
    }
    return "en";
}

std::string platformNameFor(const std::string& sdlPlatform) {
    std::string p = lower(sdlPlatform);
    if (p == "windows") return "win";
    if (p == "ios") return "iphone os";
    return p;
}

std::string platformName() { return platformNameFor(SDL_GetPlatform()); }

// Whatever is not a known phone platform counts as a simulator, including names not met before.
bool isSimulator() {
    std::string p = platformName();
    return p != "android" && p != "ios" && p != "iphone os";
}

std::string environment() { return isSimulator() ? "simulator" : "device"; }

bool openURL(const std::string& url) {
    if (url.empty()) return false;
    // Asked before the headless check, so an installed opener sees links in headless runs too.
    if (opener()) return opener()(url);
    if (App::config().headless) {
        // A colon anywhere and a letter in front are enough: "market:x" answers true, "/page"
        // false.
        bool hasScheme = url.find(':') != std::string::npos && std::isalpha(static_cast<unsigned char>(url[0]));
        log("openURL (headless, not opened): " + url);
        return hasScheme;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        log(std::string("openURL: could not open ") + url + ": " + SDL_GetError());
        return false;
    }
    return true;
}

void setUrlOpener(std::function<bool(const std::string&)> f) { opener() = std::move(f); }

void quit() { App::get().quit(0); }

void setIdleTimer(bool enabled) {
    // Remembered even when video is not running yet, so idleTimerEnabled() can report the wish
    // later.
    idleEnabled = enabled;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return; // applied by the runtime once video runs
    if (enabled)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

bool idleTimerEnabled() { return idleEnabled; }

void hideStatusBar() {
    // Phones: the window is made fullscreen without the status bar by the runtime.
    // Desktop windows have no status bar.
}

} // namespace engine::device
