// The XML tree: any text parses or is refused with a message and an offset; an accepted
// tree is no deeper than the limit, every element has a name, and attribute() answers the
// first attribute of a name as the list holds it.

#include "FuzzSupport.h"
#include "platform/Xml.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    auto doc = engine::xml::parse(fuzz::text(data, size));
    if (!doc) {
        FUZZ_CHECK(!doc.error.empty());
        FUZZ_CHECK(doc.errorOffset >= 0 && static_cast<std::size_t>(doc.errorOffset) <= size);
        return 0;
    }
    // Walk the tree without recursion, measuring its depth.
    std::vector<std::pair<const engine::xml::Element*, std::size_t>> todo{{&*doc.root, 1}};
    std::size_t elements = 0;
    while (!todo.empty()) {
        auto [e, depth] = todo.back();
        todo.pop_back();
        ++elements;
        FUZZ_CHECK(depth <= engine::xml::kMaxDepth);
        FUZZ_CHECK(!e->name.empty());
        for (const auto& [k, v] : e->attributes) {
            auto found = e->attribute(k);
            FUZZ_CHECK(found.has_value());
            for (const auto& [k2, v2] : e->attributes)
                if (k2 == k) {
                    FUZZ_CHECK(*found == v2, "attribute() is not the first of its name");
                    break;
                }
        }
        for (const auto& c : e->children) {
            FUZZ_CHECK(e->child(c.name) != nullptr);
            todo.push_back({&c, depth + 1});
        }
    }
    FUZZ_CHECK(elements <= size, "more elements than bytes");
    return 0;
}
