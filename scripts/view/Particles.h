#pragma once
// Particle emitters: any display object becomes an emitter described by one emitter
// record. Each emit() makes one particle (an image, or a tinted two-layer cloud or
// bubble) that flies a straight path from near the emitter, fades in and out, may grow
// or shrink, and removes itself. Emitters have no clock: their owners call emit() from
// timers. Three shared groups (back, middle, front) let scenes draw particles behind the
// world, between the world and the cow, or above everything.
//
// Particle tweens run through the tween-and-timer manager, so pausing a level pauses
// its particles too.

#include "platform/Display.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace clovo {

// Where particles go: among the emitter's own children (the emitter is a group), or into
// one of the three shared groups.
enum class ParticleGroup { own, back, middle, front };
// Where a new particle goes within its group: where it lands, brought to the front, or
// sent to the back.
enum class ParticleLayer { none, front, back };
// With two scales: start at a random one between them, or grow or shrink from the first
// to the second over the particle's life.
enum class ScaleMode { none, random, increase, decrease };
// How the direction of the next particle turns: not at all, at random within the spread,
// or sweeping by angleStep (turning back at the spread's ends unless it is 360).
enum class Sequence { fixed, random, clockwise, anticlockwise };
// The particle's blending: left as made, additive, or normal.
enum class ParticleBlend { unset, add, normal };

struct EmitterRecord {
    ParticleGroup group = ParticleGroup::own;
    ParticleLayer layer = ParticleLayer::none;
    std::string src;            // "particle_cloud", "particle_bubble" (two layers) or an image name
    double width = 16, height = 16;
    std::vector<double> scale{1}; // one fixed scale, or s1, s2 (see scaleMode)
    ScaleMode scaleMode = ScaleMode::none;
    std::vector<std::string> color; // tint of a two-layer particle's filling; several: one at random
    double offset = 0;          // where the path begins (ends when inverted) from the centre
    double radiusRange = 0;     // path length beyond offset
    std::optional<double> gapX, gapY; // shift of the emission centre
    double directionAngle = 0;  // degrees, relative to the emitter's rotation
    double spreadAngle = 0;
    double angleStep = 0;
    Sequence sequence = Sequence::fixed;
    bool inverted = false;      // true: particles fly inwards
    double particleDuration = 1000;
    double initAlpha = 1, endAlpha = 0;
    std::optional<double> fadeOutTime; // a late linear fade-out of this length
    ParticleBlend blendMode = ParticleBlend::unset;
    double currentDirection = 0; // direction of the next particle
};

namespace Particles {

// Makes the three shared groups; answers them as back, middle, front.
std::array<engine::GroupPtr, 3> initialize();
engine::GroupPtr sharedGroup(ParticleGroup group); // nullptr for `own` or before initialize

// Attaches the record itself (not a copy): later changes to it take effect. Sets
// currentDirection to directionAngle. Answers the object.
engine::DisplayPtr addEmitter(const engine::DisplayPtr& object, std::shared_ptr<EmitterRecord> record);

// One particle from the object's emitter; answers it (nullptr when the object has none or
// no particle could be made). The direction turns for the next one either way.
engine::DisplayPtr emit(const engine::DisplayPtr& object);

// A copy of the object's current record (a default record when it has none).
EmitterRecord getEmitterData(const engine::DisplayPtr& object);

// Replaces the object's record by a copy of this one and aims at its directionAngle.
void setEmitterData(const engine::DisplayPtr& object, const EmitterRecord& record);

// The record attached to the object, or nullptr.
std::shared_ptr<EmitterRecord> emitter(const engine::DisplayObject* object);

// Forgets every emitter and the shared groups (with the run's other state).
void reset();

} // namespace Particles
} // namespace clovo
