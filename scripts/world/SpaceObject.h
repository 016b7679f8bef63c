#pragma once
// What every world object and every mover shares: the object record (type word, radius,
// mass, image, tint), the contact count protocol by which an object notices a mover
// touching it, the crash and swallow sequences that end a mover, and the mover's
// per-frame force step.
//
// Mass. An object's `mass` is the game's mass, density x pi x radius^2 in level units;
// the level scene's gravity sum uses it. Box2D measures the same body in metres
// (20 pixels per metre), so its mass is the game's mass / 400 for every body alike. A
// force F computed from game masses therefore accelerates a mover by
// F / (m / 400) m/s^2 = 400 x 20 F / m px/s^2: the mover's own mass cancels out of its
// gravity, and a planet of game mass M pulls with mu = G x M x 8000 px^3/s^2.
//
// Contacts. A mover keeps, per world object it touches, the number of that object's
// body parts it overlaps. The table holds its objects weakly: an object that dies (a
// collected cowbell, a destroyed asteroid) drops out of it, and nothing keeps it alive.
// First-contact reactions never run inside the collision delivery: they wait for a
// plain 1 ms platform timer, which holds the object and the mover weakly and does
// nothing when either is gone.

#include "platform/Display.h"
#include "platform/Physics.h"
#include "platform/Timer.h"
#include "platform/Tween.h"
#include "scripts/view/Particles.h"
#include "scripts/world/Catalogue.h"
#include "scripts/world/WorldObject.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace clovo {

class Mover;
class SpaceObject;

// The game's engine factor: Box2D mass = game mass / kMassFactor; px = m x kPixelsPerMetre.
inline constexpr double kPixelsPerMetre = 20;
inline constexpr double kMassFactor = kPixelsPerMetre * kPixelsPerMetre;

// A world object that follows the contact count protocol (its type word, radius, mass,
// image and tint are WorldObject's).
class SpaceObject : public WorldObject {
  public:
    std::shared_ptr<SpaceObject> selfPtr() { return std::static_pointer_cast<SpaceObject>(shared_from_this()); }

    // The contact count protocol over this object's contacts, while it handles them
    // (handleContacts; a collected cowbell stops).
    void onCollision(const engine::Collision& c) override;
    bool handlesContacts = false;
    void handleContacts(bool on) { handlesContacts = on; }

  protected:
    // Which movers the protocol counts (default: the cow and asteroids).
    virtual bool accepts(const Mover& m) const;
    // The kind's reactions. firstContact runs 1 ms after the count became 1, and only
    // while the mover is active (unless checksActivity() is false).
    virtual void firstContact(Mover&) {}
    virtual void lastContact(Mover&) {}
    virtual bool checksActivity() const { return true; }
    // The timer of the deferred first contact: a plain platform timer of 1 ms.
    virtual engine::TimerHandle defer(std::function<void()> fn);
};
using SpacePtr = std::shared_ptr<SpaceObject>;

// Contact counts keyed weakly by the touched object, in the order the contacts began.
class ContactTable {
  public:
    struct Entry {
        std::weak_ptr<SpaceObject> object;
        const SpaceObject* key = nullptr;
        int count = 0;
        bool mark = false; // asteroid touches (a contact mark, not a count)
    };
    // Adds one part; answers the new count.
    int add(const SpaceObject& o);
    // Removes one part; answers the new count (0 removes the key). Answers -1 when the
    // object had no count.
    int remove(const SpaceObject& o);
    void erase(const SpaceObject& o);
    int count(const SpaceObject& o) const;
    bool contains(const SpaceObject& o) const { return count(o) > 0 || hasMark(o); }
    void setMark(const SpaceObject& o, bool on);
    bool hasMark(const SpaceObject& o) const;
    // The live objects, oldest contact first (dead ones are dropped first).
    std::vector<SpacePtr> objects();
    std::size_t size(); // live entries
    void clear() { entries_.clear(); }

  private:
    void prune();
    std::vector<Entry> entries_;
};

struct Force {
    double forceX = 0, forceY = 0;
};

// The cow and every asteroid.
class Mover : public SpaceObject {
  public:
    bool isBodyActive = false;
    ContactTable inContactWith;
    // Per planet (weakly): the ring joint to its anchor, and how many of its rings the
    // mover touches. Oldest first.
    struct RingHold {
        std::weak_ptr<SpaceObject> planet;
        const SpaceObject* key = nullptr;
        engine::JointPtr joint;
        int contacts = 0;
    };
    std::vector<RingHold> ringHolds;
    std::optional<Force> gravity;
    engine::TimerHandle dustTimer, selfDestruct;
    engine::TimerHandle gasTimer;
    std::optional<int> whooshChannel; // the slot of the looping "whoosh"
    bool doNotTeleport = false;
    engine::TimerHandle fart; // the cow's trail timer
    std::shared_ptr<EmitterRecord> fartParams;

    void setGravity(Force f) { gravity = f; }
    // Switches the body in or out of the simulation (and the flag with it).
    void setBodyActive(bool on);
    // Ends the mover: the cow restarts the level, an asteroid fades out.
    virtual void destroy() {}

    RingHold* ringHold(const SpaceObject& planet);
    RingHold& ringHoldFor(const SpaceObject& planet);
    void dropRingHold(const SpaceObject& planet);
    engine::JointPtr ringJoint(const SpaceObject& planet);

    // The mover frame step: gravity plus the gas planets' push along the heading plus the
    // rings' drag, applied at the centre. Answers the force. Not scaled by the frame's time
    // factor: the world's step already covers the frame's real time, so a force scaled by
    // it too would pull harder the slower the frames come (20 % at 50 frames a second).
    Force forceStep();
};
using MoverPtr = std::shared_ptr<Mover>;

// The smallest ring joint frequency (a distance joint of frequency 0 is a rigid rod).
inline constexpr double kMinRingFrequency = 0.05;

// ---- the sequences that end a mover
enum class CrashKind { Regular, Sun, Grass };
// Sound, dust, fade and the destroy 1000 ms after the fade. The regular kind runs only
// when the mover is not already crashing. `from` is the object hit (the sun kind drops
// the mover's count for it).
void crash(Mover& m, CrashKind kind, const SpaceObject* from = nullptr);
// Into a hole's centre: five turns, shrinking and fading over 500 ms; destroy 1000 ms later.
void swallow(Mover& m, double cx, double cy);

// The dust record of a crash for a mover of radius r.
EmitterRecord dustRecord(const std::vector<std::string>& colors, double moverRadius);

// The spin of a new object: the given one when present and not 0, else a random whole
// number 10..30, signed + for black holes, - for white holes, else + twice as often as -.
double spinFor(std::optional<double> spin, ObjectType objectType);

// Degrees helpers.
double toRadians(double deg);
double toDegrees(double rad);

} // namespace clovo
