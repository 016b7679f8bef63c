#pragma once
// Rigid-body physics over Box2D 2.4.
//
// Units. Positions, offsets, anchors and lengths are pixels in the coordinates of the
// group that holds the physics objects (all display objects with bodies live in one
// world group); the world's scale (default 20 pixels per metre) converts them. Angles are
// degrees, clockwise on screen (y points down), angular velocities degrees per second,
// linear velocities pixels per second. Forces, impulses, torques, masses, densities and
// gravity are Box2D's own units (N, N s, N m, kg, kg/m^2, m/s^2), as the game's tuning
// numbers are.
//
// Display objects and bodies stay in step. After every step the positions and angles of
// dynamic and kinematic bodies are written to their objects' x, y and rotation. Game
// code that changes x, y or rotation of an object with a body between steps (a tween, a
// teleport) moves the body there before the next step, keeping its velocity.
//
// Collisions. Box2D reports contact begin and end during the step; they are recorded, one
// record per fixture pair, and delivered right after the step with the world unlocked:
// each involved object's "collision" listeners get an Event with name "collision",
// phase "began" or "ended", other = the other object, selfElement / otherElement = the
// 1-based fixture indexes. Handlers may create and destroy bodies and joints and remove
// display objects; records of a body destroyed by an earlier handler are skipped.
// Switching a body inactive ends its contacts ("ended" is delivered after the current
// batch or step); destroying a body ends them silently.
//
// Lifetime. A body lives until removeBody, or until its display object dies or leaves the
// stage after having been on it: the next flush (every update and step) destroys it.
// Joints die with either of their bodies; a JointPtr then reports isValid() == false
// and ignores every call.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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
    std::vector<Point> points;
};

struct CollisionFilter {
    std::uint16_t categoryBits = 0x0001;
    std::uint16_t maskBits = 0xFFFF;
    std::int16_t groupIndex = 0;
};

struct FixtureDef {
    std::variant<CircleShape, PolygonShape> shape = CircleShape{};
    double density = 1;
    double friction = 0.3;
    double bounce = 0; // restitution
    bool isSensor = false;
    CollisionFilter filter;

    static FixtureDef circle(double radius, double density = 1, double friction = 0.3, double bounce = 0,
                             bool isSensor = false) {
        FixtureDef f;
        f.shape = CircleShape{radius, 0, 0};
        f.density = density, f.friction = friction, f.bounce = bounce, f.isSensor = isSensor;
        return f;
    }
    static FixtureDef polygon(std::vector<Point> points, double density = 1, double friction = 0.3,
                              double bounce = 0, bool isSensor = false) {
        FixtureDef f;
        f.shape = PolygonShape{std::move(points)};
        f.density = density, f.friction = friction, f.bounce = bounce, f.isSensor = isSensor;
        return f;
    }
};

class Physics;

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

    // The body-active flag: an inactive body takes no part in the simulation. Set while
    // the world is stepping, the change is made right after the step.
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

    Body(Physics* world, b2Body* body, WeakDisplay obj, BodyType type, std::size_t fixtures);

  private:
    friend class Physics;
    friend class Joint;
    Physics* world_;
    b2Body* body_;
    WeakDisplay object_;
    BodyType type_;
    std::size_t fixtureCount_;
    bool wasOnStage_ = false;
    // Values last written to (or read from) the display object, to notice game moves,
    // and the Box2D transform they correspond to.
    double lastX_ = 0, lastY_ = 0, lastRotation_ = 0;
    float lastBx_ = 0, lastBy_ = 0, lastBa_ = 0;
};

using BodyPtr = std::shared_ptr<Body>;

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
    // points) are reported on the console and left out.
    BodyPtr addBody(const DisplayPtr& obj, BodyType type, const std::vector<FixtureDef>& fixtures);
    void removeBody(const DisplayPtr& obj);
    void removeBody(const BodyPtr& body);

    // Weld joint holding two bodies together at an anchor (pixels).
    JointPtr newWeldJoint(const DisplayPtr& a, const DisplayPtr& b, double anchorX, double anchorY);
    // Distance joint between anchor A on a and anchor B on b (pixels); its length is their
    // present distance. Frequency 0 (the default) is rigid.
    JointPtr newDistanceJoint(const DisplayPtr& a, const DisplayPtr& b, double ax, double ay, double bx,
                              double by, double frequency = 0, double dampingRatio = 0);
    void removeJoint(const JointPtr& j);

    std::size_t bodyCount() const;
    std::size_t jointCount() const;
    bool isLocked() const; // inside a Box2D step

    // Empty world with default settings, not running (tests).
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
    bool running_ = false;
    bool delivering_ = false;
    bool silent_ = false; // destroying bodies: no contact records
    Point gravity_{0, 0};
    double scale_ = 20;
    double fixedStep_ = 0;
    int velocityIterations_ = 8, positionIterations_ = 3;
};

} // namespace engine
