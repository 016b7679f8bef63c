#pragma once
// Rigid-body physics over Box2D 2.4.
//
// Units. Positions, offsets, anchors and lengths are pixels in the coordinates of the
// world group (below); the world's scale (default 20 pixels per metre) converts them.
// Angles are degrees, clockwise on screen (y points down), angular velocities degrees per
// second, linear velocities pixels per second. Forces, impulses, torques, masses,
// densities and gravity are Box2D's own units (N, N s, N m, kg, kg/m^2, m/s^2), as the
// game's tuning numbers are.
//
// The world group. Bodies take their positions from their objects' x and y, so every
// object with a body must sit in the world's frame: its parent is the world group
// (setWorldGroup; the stage's root until one is set), or a group with the same
// coordinates (every group between the two, up to the group that holds both, sits at
// 0,0 unturned and unscaled: a plain layer beside the world group), or no group at all
// (an invisible helper the game keeps, or an object built before it is inserted).
// addBody on an object anywhere else (a moon nested inside its planet's group) is one
// console line and no body; an object moved there later loses its body at the next flush
// with one console line.
//
// Display objects and bodies stay in step. After every step the positions and angles of
// dynamic and kinematic bodies are written to their objects' x, y and rotation. Game
// code that changes x, y or rotation of an object with a body between steps (a tween, a
// teleport) moves the body there before the next step, keeping its velocity.
//
// Collisions. Box2D reports contact begin and end during the step; they are recorded, one
// Collision record per fixture pair with its point, normal and relative velocity taken
// at that moment, and delivered right after the step with the world unlocked: each
// involved object that is a BodyGroup gets onCollision with itself as `self`. Handlers
// may create and destroy bodies and joints and remove display objects; records of a body
// destroyed, or of an object taken off the stage, by an earlier handler are skipped.
// Switching a body inactive ends its contacts: their "ended" records follow in the same
// delivery when a handler switches it, else with the next update or step. Destroying a
// body ends them silently.
//
// Lifetime. A body lives until removeBody, or until its display object dies or leaves the
// stage after having been on it: the next flush (every update and step) destroys it.
// Joints die with either of their bodies; a JointPtr then reports isValid() == false
// and ignores every call.
//
// Definitions are plain structs meant for designated initialisers:
//   physics.addBody(bell, {.type = BodyType::Kinematic,
//                          .fixtures = {{.shape = CircleShape{.radius = 15}, .isSensor = true}},
//                          .angularVelocity = 20});
//   physics.addJoint(DistanceJointDef{.a = cow->body, .b = anchor->body,
//                                     .anchorA = {cow->x, cow->y}, .anchorB = {anchor->x, anchor->y},
//                                     .frequency = 1, .dampingRatio = 0.1});

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "platform/Display.h"

class b2Body;
class b2Joint;
class b2World;

namespace engine {

enum class BodyType { Static, Kinematic, Dynamic };

struct CircleShape {
    double radius = 1;
    double x = 0, y = 0; // centre offset from the object's position, pixels
};

// Convex polygon of 3 to 8 points, pixels relative to the object's position.
struct PolygonShape {
    std::vector<Point> points{};
};

struct CollisionFilter {
    std::uint16_t categoryBits = 0x0001;
    std::uint16_t maskBits = 0xFFFF;
    std::int16_t groupIndex = 0;
};

// One part of a body. Its element number is its 1-based place in BodyDef::fixtures.
struct FixtureDef {
    std::variant<CircleShape, PolygonShape> shape = CircleShape{};
    double density = 1;
    double friction = 0.3;
    double bounce = 0; // restitution
    bool isSensor = false;
    CollisionFilter filter{};
};

// A body for a display object, placed at the object's x, y and rotation.
struct BodyDef {
    BodyType type = BodyType::Static;
    std::vector<FixtureDef> fixtures{};
    bool isBullet = false;        // continuous collision against moving bodies too
    bool isFixedRotation = false; // physics never turns it
    bool isActive = true;         // takes part in the simulation
    bool isSleepingAllowed = true;
    Point linearVelocity{};     // px/s
    double angularVelocity = 0; // deg/s, clockwise on screen
    double linearDamping = 0;
    double angularDamping = 0;
    double gravityScale = 1;
};

class Physics;
class BodyGroup;

class Body : public std::enable_shared_from_this<Body> {
  public:
    ~Body();
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    bool isValid() const { return body_ != nullptr; } // false once removed
    DisplayPtr object() const { return object_.lock(); }
    BodyType type() const { return type_; }
    std::size_t fixtureCount() const { return fixtureCount_; }

    bool isBullet() const;
    void setBullet(bool on);
    bool isFixedRotation() const;
    void setFixedRotation(bool on);
    bool isSensor() const;   // true when every fixture is a sensor
    void setSensor(bool on); // all fixtures
    bool isSleepingAllowed() const;
    void setSleepingAllowed(bool on);
    bool isAwake() const;
    void setAwake(bool on);

    // The body-active flag, the one switch that takes a body out of the simulation and
    // brings it back. Switching it off ends the body's contacts ("ended" is delivered);
    // switching it on lets them begin again at the next step. Set while the world steps,
    // the change is made right after the step; isActive() answers the latest request at
    // once, so a later handler in the same delivery sees it.
    bool isActive() const;
    void setActive(bool on);

    Point linearVelocity() const; // px/s
    void setLinearVelocity(double vx, double vy);
    double angularVelocity() const; // deg/s
    void setAngularVelocity(double degPerSecond);
    double linearDamping() const;
    void setLinearDamping(double d);
    double angularDamping() const;
    void setAngularDamping(double d);
    double gravityScale() const;
    void setGravityScale(double s);
    double mass() const; // kg

    // Forces and impulses in Box2D units, applied at a point in pixels (world group
    // coordinates). They wake the body.
    void applyForce(double fx, double fy, double atX, double atY);
    void applyLinearImpulse(double ix, double iy, double atX, double atY);
    void applyTorque(double t);
    void applyAngularImpulse(double i);

    // Teleports: the body and its display object move at once, velocities kept.
    Point position() const;  // px
    double rotation() const; // degrees
    void setPosition(double x, double y);
    void setRotation(double degrees);

    Body(Physics* world, b2Body* body, const DisplayPtr& obj, BodyType type, std::size_t fixtures);

  private:
    friend class Physics;
    friend class Joint;
    Physics* world_;
    b2Body* body_;
    WeakDisplay object_;
    BodyGroup* handler_; // the object as a BodyGroup, or nullptr (valid while object_ lives)
    BodyType type_;
    std::size_t fixtureCount_;
    bool active_ = true; // the latest setActive request
    bool wasOnStage_ = false;
    const Group* parent_ = nullptr; // the parent last checked against the world group
    // Values last written to (or read from) the display object, to notice game moves,
    // and the Box2D transform they correspond to.
    double lastX_ = 0, lastY_ = 0, lastRotation_ = 0;
    float lastBx_ = 0, lastBy_ = 0, lastBa_ = 0;
};

using BodyPtr = std::shared_ptr<Body>;

// ------------------------------------------------------------------ collisions

enum class ContactPhase { Began, Ended };

// One part of a body in a contact.
struct ContactFixture {
    int element = 0; // 1-based place in the body's BodyDef::fixtures (a ring's segment)
    bool isSensor = false;
};

// One contact between two fixtures, as the object `self` hears it. Geometry and speeds
// are taken when Box2D reports the contact (before the step's collision response, so a
// bounce does not hide the speed of the impact); for "ended" they describe the closest
// points as the two parts separate.
struct Collision {
    ContactPhase phase = ContactPhase::Began;
    std::shared_ptr<BodyGroup> self{}; // the object whose onCollision runs
    DisplayPtr other{};                // the other object (any display object with a body)
    BodyPtr selfBody{}, otherBody{};
    ContactFixture selfFixture{}, otherFixture{};
    Point point{};            // px, world group coordinates
    Point normal{};           // unit vector from self towards other
    Point relativeVelocity{}; // px/s: the other's velocity minus self's, at the point
    double relativeSpeed = 0; // px/s: the length of relativeVelocity

    bool began() const { return phase == ContactPhase::Began; }
    bool ended() const { return phase == ContactPhase::Ended; }
};

// A display group that carries a physics body and hears its own contacts. Game objects
// derive from it and override onCollision.
class BodyGroup : public Group {
  public:
    // Called after the step, once per fixture pair that began or ended touching, with the
    // world unlocked. The default ignores contacts.
    virtual void onCollision(const Collision&) {}

    // Physics::get().addBody for this group.
    BodyPtr addBody(const BodyDef& def);
};

// ------------------------------------------------------------------ joints

// Holds two bodies together at an anchor (px, world group coordinates).
struct WeldJointDef {
    BodyPtr a{}, b{};
    Point anchor{};
    bool collideConnected = false;
};

// Keeps anchor A on body a and anchor B on body b (px, world group coordinates) at a
// length: their present distance unless given. Frequency 0 makes a rigid rod; above 0 it
// is a spring of that frequency (Hz) and damping ratio.
struct DistanceJointDef {
    BodyPtr a{}, b{};
    Point anchorA{}, anchorB{};
    std::optional<double> length{}; // px
    double frequency = 0;
    double dampingRatio = 0;
    bool collideConnected = false;
};

class Joint {
  public:
    enum class Kind { Weld, Distance };
    bool isValid() const { return joint_ != nullptr; }
    Kind kind() const { return kind_; }
    void remove();

    // Distance joints (no effect on others). Frequency 0 makes a rigid rod.
    double length() const; // px
    void setLength(double px);
    double frequency() const { return frequency_; } // Hz
    void setFrequency(double hz);
    double dampingRatio() const { return dampingRatio_; }
    void setDampingRatio(double r);

    BodyPtr bodyA() const { return a_.lock(); }
    BodyPtr bodyB() const { return b_.lock(); }

    Joint(Physics* world, b2Joint* j, Kind kind, const BodyPtr& a, const BodyPtr& b);

  private:
    friend class Physics;
    void applySpring();
    Physics* world_;
    b2Joint* joint_;
    Kind kind_;
    std::weak_ptr<Body> a_, b_;
    double frequency_ = 0, dampingRatio_ = 0;
};

using JointPtr = std::shared_ptr<Joint>;

class Physics {
  public:
    static Physics& get();
    ~Physics();

    void start();
    void pause();
    bool isRunning() const { return running_; }

    void setGravity(double gx, double gy); // m/s^2, default (0, 0)
    Point gravity() const { return gravity_; }
    void setScale(double pixelsPerMetre); // default 20; set before adding bodies
    double scale() const { return scale_; }

    // The group whose coordinates are the world's (see the top of this file). Held
    // weakly; nullptr, or a group that has died, means the stage's root.
    void setWorldGroup(const GroupPtr& group);
    GroupPtr worldGroup() const;
    // Whether an object with a body may sit under `parent` (nullptr: no group).
    bool sharesWorldFrame(const Group* parent) const;

    // 0 (the default): time-based, each update steps by the frame's elapsed time.
    // Otherwise every update steps by this many seconds (1.0 / 60: frame-based).
    void setTimeStep(double seconds);
    double timeStep() const { return fixedStep_; }
    static constexpr double kFrameBased = 1.0 / 60.0;
    void setIterations(int velocity, int position);

    // Once per frame from the main loop. Steps when running (time-based: frameMs, capped
    // at kMaxStepMs and split into sub-steps of at most 1/30 s); always flushes.
    void update(double frameMs);
    // One step of `ms` now, running or not (tests, tools).
    void step(double ms);
    // Destroys the bodies of dead or removed objects and applies deferred changes.
    void flush();
    static constexpr double kMaxStepMs = 100;

    // Gives obj a body (replacing any it had) from its current x, y and rotation.
    // Fixtures that cannot be built (a polygon that is not convex or has more than 8
    // points) are reported on the console and left out; their element numbers stay
    // unused. nullptr, with one console line, for an object outside the world's frame or
    // while the world steps.
    BodyPtr addBody(const DisplayPtr& obj, const BodyDef& def);
    void removeBody(const DisplayPtr& obj);
    void removeBody(const BodyPtr& body);

    // nullptr, with one console line, when a or b has no valid body, both are the same
    // body, or the world steps.
    JointPtr addJoint(const WeldJointDef& def);
    JointPtr addJoint(const DistanceJointDef& def);
    void removeJoint(const JointPtr& j);

    std::size_t bodyCount() const;
    std::size_t jointCount() const;
    bool isLocked() const; // inside a Box2D step

    // Empty world with default settings, not running, no world group (tests).
    void reset();

  private:
    Physics();
    friend class Body;
    friend class Joint;
    struct Listener;
    struct Contact;

    double toM(double px) const { return px / scale_; }
    double toPx(double m) const { return m * scale_; }
    void destroyBody(Body& b);
    void destroyJoint(Joint& j);
    bool jointBodies(const BodyPtr& a, const BodyPtr& b, const char* what) const;
    JointPtr keepJoint(b2Joint* j, Joint::Kind kind, const BodyPtr& a, const BodyPtr& b);
    bool inPlay(const Body& b) const;
    void syncIn();
    void syncOut();
    void deliver();
    void deferOrRun(std::function<void()> fn);

    std::unique_ptr<b2World> world_;
    std::unique_ptr<Listener> listener_;
    std::vector<BodyPtr> bodies_;
    std::vector<JointPtr> joints_;
    std::vector<Contact> pending_; // contact records waiting for delivery
    std::vector<std::function<void()>> deferred_;
    std::weak_ptr<Group> worldGroup_;
    bool running_ = false;
    bool delivering_ = false;
    bool silent_ = false; // destroying bodies: no contact records
    Point gravity_{0, 0};
    double scale_ = 20;
    double fixedStep_ = 0;
    int velocityIterations_ = 8, positionIterations_ = 3;
};

} // namespace engine
