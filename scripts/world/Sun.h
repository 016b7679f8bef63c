#pragma once
// Suns: heavy solid bodies that burn any mover touching them, each with up to four flares.
// A flare erupts again and again: its head slides out from under the rim along a direction,
// then a stream of small bubbles is thrown out along it; head and bubbles burn as the sun
// does. Every timer and tween of a flare runs through the tween-and-timer manager (the
// level scene pauses and cancels them) and holds the flare weakly.

#include "scripts/kit/Sound.h"
#include "scripts/world/Magrathea.h"

#include <memory>
#include <optional>
#include <vector>

namespace clovo {

// A flare's head or one of its bubbles: a kinematic sensor that burns what it touches.
class FlarePart : public SpaceObject {
  protected:
    void firstContact(Mover& m) override;
};

struct FlareSpec {
    std::vector<double> directions; // cycled in order; empty: a random direction each time
    double magnitude = 0;           // reach beyond the birth point; a bubble lives m x 10 ms
    int intensity = 1;              // bubbles per eruption; 0: an endless stream
    double interval = 0;            // T: slide 0.9 T, pause 0.1 T
    std::optional<double> delay;    // before the first eruption (0 still waits for a timer)
};

class Sun : public SpaceObject {
  public:
    struct Flare {
        std::weak_ptr<Sun> sun;
        std::weak_ptr<WorldGroup> world;
        FlareSpec flareData;
        std::shared_ptr<FlarePart> head;
        double cx = 0, cy = 0;     // the sun's centre when the flare started
        double a = 0, b = 0, c = 0; // birth radius, head's end radius, reach
        std::size_t nextDirection = 0;
        double direction = 0;      // of the eruption under way
        int count = 0;             // bubbles of this eruption
        int eruptions = 0;         // started so far
        std::optional<Sound::PlayResult> sound;
        engine::TimerHandle stream;
    };
    std::vector<std::shared_ptr<Flare>> flares;
    std::weak_ptr<WorldGroup> world;

    // Starts one flare (the head rests under the sun until its first eruption).
    void addFlare(const FlareSpec& flareData);

    // One cycle's length: 0.9 T + (k - 1) x 100 ms + 0.1 T; nothing for an endless flare.
    static std::optional<double> cycleLength(const FlareSpec& flareData);
    static constexpr double kBubbleStepMs = 100;

  protected:
    void firstContact(Mover& m) override;
};
using SunPtr = std::shared_ptr<Sun>;

namespace Suns {
struct SunParams {
    double x = 0, y = 0;
    SizeClass size = SizeClass::Medium;
    std::optional<double> spin;
    std::vector<FlareSpec> flares;
};
SunPtr build(WorldGroup& world, const SunParams& p);
// The flare list of a description, in slot order up to the first missing slot.
std::vector<FlareSpec> flaresOf(const ObjectDescription::Params& p);
// The six warm colours of heads and bubbles.
const std::vector<std::string>& warmColors();
} // namespace Suns

} // namespace clovo
