// The JSON helpers: any text parses or is refused without throwing; nesting deeper than the
// limit is refused; a parsed value written out (one line and indented) parses back equal.

#include "FuzzSupport.h"
#include "platform/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view in = fuzz::text(data, size);
    // A small limit too, so that inputs of a few kilobytes reach it.
    for (std::size_t limit : {std::size_t{8}, engine::kMaxJsonDepth}) {
        auto j = engine::parseJson(in, limit);
        if (!j) continue;
        FUZZ_CHECK(engine::jsonDepth(in, limit) <= limit);
        for (int indent : {-1, 1}) {
            const std::string out = engine::toJsonText(*j, indent);
            auto back = engine::parseJson(out, limit);
            FUZZ_CHECK(back.has_value(), "written text does not parse: " + out.substr(0, 200));
            FUZZ_CHECK(*back == *j, "written text parses to another value: " + out.substr(0, 200));
        }
    }
    return 0;
}
