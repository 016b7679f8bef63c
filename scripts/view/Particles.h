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

struct EmitterRecord {
    std::string group;          // "" (children of the emitter), "front", "middle" or "back"
    std::string layer;          // "", "front" or "back": brought to front / sent to back
    std::string src;            // "particle_cloud", "particle_bubble" (two layers) or an image name
    double width = 16, height = 16;
    std::vector<double> scale{1}; // one fixed scale, or s1, s2 (see scaleMode)
    std::string scaleMode;      // with two scales: "random", "increase" or "decrease"
    std::vector<std::string> color; // tint of a two-layer particle's filling; several: one at random
    double offset = 0;          // where the path begins (ends when inverted) from the centre
    double radiusRange = 0;     // path length beyond offset
    std::optional<double> gapX, gapY; // shift of the emission centre
    double directionAngle = 0;  // degrees, relative to the emitter's rotation
    double spreadAngle = 0;
    double angleStep = 0;
    std::string sequence;       // "random", "clockwise", "anticlockwise" or "" (fixed)
    bool inverted = false;      // true: particles fly inwards
    double particleDuration = 1000;
    double initAlpha = 1, endAlpha = 0;
    std::optional<double> fadeOutTime; // a late linear fade-out of this length
    std::string blendMode;      // "", "add" or "normal"
    double currentDirection = 0; // direction of the next particle
};

namespace Particles {

// Makes the three shared groups; answers them as back, middle, front.
std::array<engine::GroupPtr, 3> initialize();
engine::GroupPtr sharedGroup(const std::string& name); // "back", "middle", "front" or nullptr

// Attaches the record itself (not a copy): later changes to it take effect. Sets
// currentDirection to directionAngle. Answers the object.
engine::DisplayPtr addEmitter(const engine::DisplayPtr& object, std::shared_ptr<EmitterRecord> record);

// One particle from the object's emitter; answers it (nullptr when the object has none).
engine::DisplayPtr emit(const engine::DisplayPtr& object);

// A copy of the object's current record (a default record when it has none).
EmitterRecord getEmitterData(const engine::DisplayPtr& object);

// Replaces the object's record by a copy of this one and aims at its directionAngle.
void setEmitterData(const engine::DisplayPtr& object, const EmitterRecord& record);

// The record attached to the object, or nullptr.
std::shared_ptr<EmitterRecord> emitter(const engine::DisplayObject* object);

} // namespace Particles
} // namespace clovo
