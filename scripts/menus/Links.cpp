/*
 * Turns a menu page into a configured address and hands it to the device if it passes a check.
 * open picks the address, openChecked is the one way from here to the opener, and allowed decides
 * on the scheme and the characters. A refused link is logged and counts as not opened.
 */
#include "scripts/menus/Links.h"

#include "platform/Device.h"
#include "platform/Log.h"
#include "scripts/foundation/Config.h"

#include <algorithm>
#include <cctype>

namespace clovo::Links {

namespace {
// tolower is undefined for negative char values, hence the unsigned char parameter.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool openChecked(const std::string& link) {
    if (!allowed(link)) {
        engine::log("Link not opened (not https and no configured scheme): " + link);
        return false;
    }
    return engine::device::openURL(link);
}
} // namespace

bool allowed(std::string_view link) {
    auto colon = link.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string scheme = lower(link.substr(0, colon));
    if (!std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; }))
        return false;
    if (link.size() <= colon + 3 || link.substr(colon, 3) != "://") return false;
    // Refuses control characters and spaces anywhere in the link.
    if (std::any_of(link.begin(), link.end(), [](unsigned char c) { return c < 0x21 || c == 0x7f; })) return false;
    if (scheme == "https") return true;
    std::string list = lower(Config::get().text("/social/linkSchemes"));
    std::size_t at = 0;
    // Blanks around an item are dropped and empty items skipped, so "one, two," yields "one" and
    // "two".
    while (at <= list.size()) {
        std::size_t comma = list.find(',', at);
        std::string item = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        item.erase(std::remove_if(item.begin(), item.end(), [](unsigned char c) { return std::isspace(c); }), item.end());
        // These three schemes stay closed even if the configuration lists them.
        if (!item.empty() && item == scheme && scheme != "http" && scheme != "file" && scheme != "javascript")
            return true;
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return false;
}

bool validAccount(std::string_view name) {
    return !name.empty() && name.size() <= 15 &&
           std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

std::string open(Page page, const std::string& language) {
    auto& cfg = Config::get();
    std::string link;
    switch (page) {
    case Page::facebook: link = cfg.text("/social/facebook"); break;
    case Page::googlePlus: link = cfg.text("/social/googlePlus"); break;
    case Page::website: link = cfg.text(language == "de" ? "/social/websiteDe" : "/social/websiteEn"); break;
    case Page::twitter: {
        std::string account = cfg.text("/social/twitterAccount");
        if (validAccount(account)) {
            std::string app = cfg.text("/social/twitterApp") + account;
            // Only an opened app link ends here; a refused or failed one goes on to the web page,
            // as does an invalid account name.
            if (openChecked(app)) return app;
        } else {
            engine::log("Twitter account name not used in a link: " + account);
        }
        link = cfg.text("/social/twitterWeb");
        break;
    }
    }
    return openChecked(link) ? link : "";
}

} // namespace clovo::Links
