/*
 * Builds the two goals of a level, the cowbell to collect and the grass planet to reach, and
 * handles what happens when a mover touches them. The build functions create the object from its
 * catalogue entry, store the callback and switch contacts on last, so that firstContact() finds a
 * finished object. The flags collected and reached let each callback run for one contact of the
 * cow only.
 */
#include "scripts/world/Goals.h"

#include "platform/Random.h"
#include "platform/TweenTimerManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/world/Decorations.h"
#include "scripts/world/Magrathea.h"

#include <cmath>

namespace clovo {

namespace {
constexpr int kBurstParticles = 20;
constexpr double kBurstStepMs = 10;
constexpr double kStardustLifeMs = 500;
} // namespace

void CowBell::firstContact(Mover& m) {
    if (m.objectType != ObjectType::Clovo || collected) return;
    // The flag is set and contacts are switched off before the callback runs, so a further contact
    // cannot collect the bell twice.
    collected = true;
    handleContacts(false);
    if (onCollected) onCollected();
    destroy();
}

// Fades the bell within 100 ms but keeps the object for its stardust. One burst goes out at once
// and one on each of the first 19 ticks, 20 in all; the last tick starts the wait before removal.
// The mass drops to zero immediately, while the bell is still fading.
void CowBell::destroy() {
    auto& mgr = engine::TweenTimerManager::get();
    engine::TweenOptions o;
    o.time = 100;
    mgr.to(selfPtr(), {{engine::Prop::Alpha, 0}}, o);
    mass = 0;
    std::weak_ptr<CowBell> wb = std::static_pointer_cast<CowBell>(selfPtr());
    Particles::emit(selfPtr());
    mgr.performWithDelay(
        kBurstStepMs,
        [wb](const engine::TimerEvent& e) {
            auto b = wb.lock();
            if (!b) return;
            if (e.count < kBurstParticles) {
                Particles::emit(b);
                return;
            }
            // The wait equals the particle duration in stardustRecord(), so the last stardust has
            // run out before the bell is removed. Keep the two values equal.
            engine::TweenTimerManager::get().performWithDelay(kStardustLifeMs, [wb] {
                if (auto bell = wb.lock()) bell->removeSelf();
            });
        },
        kBurstParticles);
}

// The cow's first contact stops its body and reports the goal. Other movers crash, also after the
// goal was reached.
void GrassPlanet::firstContact(Mover& m) {
    if (m.objectType == ObjectType::Clovo) {
        if (reached) return;
        reached = true;
        m.setBodyActive(false);
        if (onReached) onReached();
    } else {
        crash(m, CrashKind::Grass, this);
    }
}

namespace Goals {

EmitterRecord stardustRecord() {
    EmitterRecord r;
    r.group = ParticleGroup::middle;
    r.src = "stardust";
    r.width = r.height = 8;
    r.scale = {0.8, 1};
    r.scaleMode = ScaleMode::random;
    r.radiusRange = 32;
    r.offset = 0;
    r.directionAngle = 0;
    r.spreadAngle = 360;
    r.angleStep = 10;
    r.sequence = Sequence::random;
    r.particleDuration = 500;
    r.initAlpha = 1, r.endAlpha = 0;
    r.blendMode = ParticleBlend::normal;
    return r;
}

std::shared_ptr<CowBell> buildCowBell(WorldGroup& world, double x, double y, std::function<void()> onCollected) {
    const CatalogueEntry& e = Magrathea::objects().cowBell;
    auto bell = Magrathea::createObject<CowBell>(world, x, y, e, {std::nullopt, e.src.front(), ""});
    bell->name = "cowbell";
    bell->onCollected = std::move(onCollected);
    Particles::addEmitter(bell, std::make_shared<EmitterRecord>(stardustRecord()));
    bell->handleContacts(true);
    return bell;
}

std::shared_ptr<GrassPlanet> buildGrassPlanet(WorldGroup& world, double x, double y,
                                              const std::map<int, MoonDescription>& moons,
                                              const std::vector<double>& rings, std::function<void()> onReached) {
    const CatalogueEntry& e = Magrathea::objects().grassPlanet;
    auto planet = Magrathea::createObject<GrassPlanet>(world, x, y, e, {std::nullopt, e.src.front(), ""});
    planet->name = "grass_planet";
    planet->onReached = std::move(onReached);
    auto group = std::static_pointer_cast<engine::Group>(planet);
    // Flowers, then blossoms; each pass has its own copy of the building area.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<double> area = e.buildingArea.front();
        // At most three of the eight angles are used up in a pass, so the area cannot run empty.
        int count = engine::looks::random(1, 3);
        const auto& list = pass == 0 ? Decorations::flowers() : Decorations::blossoms();
        for (int i = 0; i < count; ++i) {
            const auto& item = list[static_cast<std::size_t>(engine::looks::random(1, static_cast<int>(list.size())) - 1)];
            std::size_t k = static_cast<std::size_t>(engine::looks::random(1, static_cast<int>(area.size())) - 1);
            double a = area[k];
            // Erasing the angle keeps two items of one pass from sharing it; a flower and a
            // blossom still can.
            area.erase(area.begin() + static_cast<long>(k));
            // Flowers stand 4 to 8 units inside the planet's radius of 32. A single blossom may
            // lie at the very centre, but several stay at least 14 away from it, or they could
            // pile up there.
            double r = pass == 0 ? engine::looks::random(24, 28) : engine::looks::random(count == 1 ? 0 : 14, 20);
            if (auto img = newImageRect(group, item.src, item.width, item.height, pass == 0 ? Anchor::BottomCenter : Anchor::Center)) {
                img->x = std::cos(toRadians(a)) * r, img->y = std::sin(toRadians(a)) * r;
                // The quarter turn makes the image's top point outwards: at angle 270, the top of
                // the planet, it comes to 360 and stands upright.
                img->rotation = a + 90;
            }
        }
    }
    // The grass planet has the small planet's radius of 32 and so takes the small size's ring
    // slots.
    Satellites::build(world, *planet, moons, rings, SizeClass::Small);
    planet->handleContacts(true);
    return planet;
}

} // namespace Goals
} // namespace clovo
