// The configuration: any config.json text is read or refused; every key the game looks up
// answers the file's value when it has the built-in value's type (and, for numbers, fits),
// otherwise the built-in value; each key's fallback is reported once, however often it is
// looked up.

#include "FuzzSupport.h"
#include "platform/Files.h"
#include "platform/Json.h"
#include "scripts/foundation/Config.h"

#include <limits>

using nlohmann::json;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    clovo::Config& c = clovo::Config::get();
    c.loadFromText(std::string(fuzz::text(data, size)));
    static const json flat = clovo::Config::defaults().flatten();
    fuzz::logLines() = 0;
    for (const auto& [pointer, def] : flat.items()) {
        if (def.is_string()) {
            std::string v = c.text(pointer);
            (void)v;
        } else {
            long long v = c.integer(pointer);
            (void)v;
        }
    }
    const int firstRound = fuzz::logLines();
    FUZZ_CHECK(firstRound <= static_cast<int>(flat.size()));
    // What each key should answer, worked out from the text on its own.
    json file = json::object();
    if (auto parsed = engine::parseJson(engine::Files::withoutBom(fuzz::text(data, size))); parsed && parsed->is_object())
        file = std::move(*parsed);
    for (const auto& [pointer, def] : flat.items()) {
        const json::json_pointer p(pointer);
        const json* stored = file.contains(p) ? &file.at(p) : nullptr;
        if (def.is_string()) {
            const std::string want = stored && stored->is_string() ? stored->get<std::string>() : def.get<std::string>();
            FUZZ_CHECK(c.text(pointer) == want, pointer);
        } else {
            const bool fits = stored && (stored->is_number_integer() && !stored->is_number_unsigned()
                                             ? true
                                             : stored->is_number_unsigned() &&
                                                   stored->get<unsigned long long>() <=
                                                       static_cast<unsigned long long>(std::numeric_limits<long long>::max()));
            const long long want = fits ? stored->get<long long>() : def.get<long long>();
            FUZZ_CHECK(c.integer(pointer) == want, pointer);
        }
    }
    FUZZ_CHECK(fuzz::logLines() == firstRound, "a fallback reported twice");
    // Text that is no JSON pointer: no throw, and one line however often it is asked for.
    (void)c.text("not a pointer");
    (void)c.text("not a pointer");
    FUZZ_CHECK(fuzz::logLines() == firstRound + 1);
    return 0;
}
