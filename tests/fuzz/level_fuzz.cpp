// The level loader: any bytes give a level or a refusal with exactly one console line (and
// nothing partly read); a level has a finite size, every object its kind's positions (a
// wormhole two, all others one) as finite numbers, planets and suns a size class, asteroids
// come after every other object, and the cow's start is finite.

#include "FuzzSupport.h"
#include "scripts/level/LevelLoader.h"

#include <algorithm>
#include <cmath>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    fuzz::logLines() = 0;
    const clovo::LevelData level = clovo::LevelLoader::parse(std::string(fuzz::text(data, size)), "fuzz.oel");
    if (!level.ok) {
        FUZZ_CHECK(fuzz::logLines() == 1, std::to_string(fuzz::logLines()) + " console lines for a refused file");
        FUZZ_CHECK(level.objects.empty());
        return 0;
    }
    FUZZ_CHECK(std::isfinite(level.width) && std::isfinite(level.height));
    bool asteroidSeen = false;
    for (const auto& o : level.objects) {
        FUZZ_CHECK(o.objectType != clovo::ObjectType::None);
        FUZZ_CHECK(o.params.pos.size() == (o.objectType == clovo::ObjectType::WormHole ? 2u : 1u));
        for (const auto& p : o.params.pos) FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y));
        if (o.objectType == clovo::ObjectType::Asteroid) asteroidSeen = true;
        else FUZZ_CHECK(!asteroidSeen, "an object after the first asteroid");
        if (o.objectType == clovo::ObjectType::Planet || o.objectType == clovo::ObjectType::Sun)
            FUZZ_CHECK(o.params.cls == "small" || o.params.cls == "medium" || o.params.cls == "big");
    }
    FUZZ_CHECK(std::isfinite(level.cowStart.x) && std::isfinite(level.cowStart.y));
    return 0;
}
