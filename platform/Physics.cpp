/*
 * Runs a Box2D world in metres and radians beside display objects in pixels and degrees. A step
 * drops bodies whose objects are gone, carries the game's own moves into the world, advances it,
 * copies the results back, and only then calls collision handlers. The contact listener merely
 * queues records, since the world is locked while it steps; changes that need it unlocked go
 * through deferOrRun() and flush(). Body and Joint are handles around a raw Box2D pointer that
 * turns null on destruction; after that they answer defaults or do nothing.
 */
#include "platform/Physics.h"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "platform/Log.h"

namespace engine {

namespace {
// Multiply radians by this for degrees, divide degrees by it for radians: 90 / kDegPerRad is about
// 1.5708.
constexpr double kDegPerRad = 180.0 / std::numbers::pi;
// In seconds, the longest time given to one world step; step() cuts longer times into equal parts.
constexpr double kMaxSubStep = 1.0 / 30.0;
static_assert(b2_maxPolygonVertices == 8, "polygon messages say 8 points");

b2BodyType toB2(BodyType t) {
    switch (t) {
    case BodyType::Static:
        return b2_staticBody;
    case BodyType::Kinematic:
        return b2_kinematicBody;
    case BodyType::Dynamic:
        return b2_dynamicBody;
    }
    return b2_staticBody;
}

// Twice the signed area; the sign of every turn must agree for a convex outline.
bool convexOutline(const std::vector<Point>& p, std::string& why) {
    const std::size_t n = p.size();
    if (n < 3) {
        why = "fewer than 3 points";
        return false;
    }
    if (n > static_cast<std::size_t>(b2_maxPolygonVertices)) {
        why = "more than 8 points";
        return false;
    }
    double area2 = 0;
    int sign = 0;
    // Looks at each corner a, b, c, wrapping at the end. For the square (0,0) (10,0) (10,10)
    // (0,10) every cross is 100 and area2 ends at 200, twice the area. The opposite direction
    // makes them all negative and passes too.
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % n];
        const Point& c = p[(i + 2) % n];
        area2 += a.x * b.y - b.x * a.y;
        double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        // Turns this close to straight count for neither side, so extra points along an edge do
        // not spoil an outline.
        int s = cross > 1e-9 ? 1 : cross < -1e-9 ? -1 : 0;
        if (s != 0) {
            if (sign != 0 && s != sign) {
                why = "not convex";
                return false;
            }
            sign = s;
        }
    }
    // Points that all lie on one line set no sign above and are caught here.
    if (std::abs(area2) < 1e-6) {
        why = "no area";
        return false;
    }
    return true;
}
} // namespace

// ------------------------------------------------------------------ listener

struct Physics::Contact {
    ContactPhase phase;
    // Shared, so both handles live until delivery even when a body is destroyed in between;
    // inPlay() then sees the null body_ and the record is dropped.
    BodyPtr a, b;
    ContactFixture fa, fb;
    Point point;            // px
    Point normal;           // from a towards b
    Point relativeVelocity; // px/s, b's minus a's at the point
};

namespace {
// Where two fixtures touch, in metres, with the normal from A towards B. Overlapping
// parts give their contact manifold (a sensor's is made here: Box2D makes none for
// sensors); parts apart, or just touching, give the midpoint of their closest points.
void contactGeometry(b2Contact* c, b2Vec2& point, b2Vec2& normal) {
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    const b2Transform& xa = fa->GetBody()->GetTransform();
    const b2Transform& xb = fb->GetBody()->GetTransform();
    b2Manifold evaluated;
    const b2Manifold* m = c->GetManifold();
    if (m->pointCount == 0) {
        c->Evaluate(&evaluated, xa, xb);
        m = &evaluated;
    }
    if (m->pointCount > 0) {
        b2WorldManifold wm;
        wm.Initialize(m, xa, fa->GetShape()->m_radius, xb, fb->GetShape()->m_radius);
        // The mean of the manifold's one or two points is the single point reported: x 2 and x 4
        // give 3.
        point.SetZero();
        for (int i = 0; i < m->pointCount; ++i)
            point += wm.points[i];
        point *= 1.0f / static_cast<float>(m->pointCount);
        normal = wm.normal;
        return;
    }
    b2DistanceInput in;
    in.proxyA.Set(fa->GetShape(), c->GetChildIndexA());
    in.proxyB.Set(fb->GetShape(), c->GetChildIndexB());
    in.transformA = xa;
    in.transformB = xb;
    // Measures from the rounded surface; without this a circle would count as its centre point
    // alone.
    in.useRadii = true;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput out;
    b2Distance(&out, &cache, &in);
    point = 0.5f * (out.pointA + out.pointB);
    normal = out.pointB - out.pointA;
    // Normalize() answers the length from before, so a tiny value means the closest points
    // coincide and give no direction.
    if (normal.Normalize() < b2_epsilon) {
        // Touching exactly: the line between the bodies' centres.
        normal = fb->GetBody()->GetWorldCenter() - fa->GetBody()->GetWorldCenter();
        // The centres coincide as well; a fixed unit vector keeps the normal at length 1.
        if (normal.Normalize() < b2_epsilon) normal.Set(1, 0);
    }
}
} // namespace

// Box2D calls this in the middle of its own work, when bodies may not be changed, so record() only
// copies into pending_ what a handler will need, and deliver() calls the handlers later. While
// destroyBody() holds silent_ up, nothing is recorded.
struct Physics::Listener : b2ContactListener, b2DestructionListener {
    Physics* p;
    explicit Listener(Physics* w) : p(w) {}

    void record(b2Contact* c, ContactPhase phase) {
        if (p->silent_) return;
        b2Fixture* fa = c->GetFixtureA();
        b2Fixture* fb = c->GetFixtureB();
        b2Body* ba = fa->GetBody();
        b2Body* bb = fb->GetBody();
        // The raw address stored by addBody(). It stays good while the Box2D body exists, because
        // bodies_ keeps the handle until body_ is null.
        auto* a = reinterpret_cast<Body*>(ba->GetUserData().pointer);
        auto* b = reinterpret_cast<Body*>(bb->GetUserData().pointer);
        if (!a || !b || (!a->handler_ && !b->handler_)) return; // nobody listens
        b2Vec2 point, normal;
        contactGeometry(c, point, normal);
        // Taken at the contact point, so spin counts too. With a moving at 3 m/s along x and b at
        // -1, rel.x is -4.
        b2Vec2 rel = bb->GetLinearVelocityFromWorldPoint(point) - ba->GetLinearVelocityFromWorldPoint(point);
        p->pending_.push_back({phase,
                               a->shared_from_this(),
                               b->shared_from_this(),
                               {static_cast<int>(fa->GetUserData().pointer), fa->IsSensor()},
                               {static_cast<int>(fb->GetUserData().pointer), fb->IsSensor()},
                               {p->toPx(point.x), p->toPx(point.y)},
                               {normal.x, normal.y},
                               {p->toPx(rel.x), p->toPx(rel.y)}});
    }
    void BeginContact(b2Contact* c) override { record(c, ContactPhase::Began); }
    void EndContact(b2Contact* c) override { record(c, ContactPhase::Ended); }

    // A body's destruction takes its joints with it.
    void SayGoodbye(b2Joint* j) override {
        // Box2D frees this joint itself, so the handle must let go now, or a later call would
        // reach freed memory. flush() then drops the handle from joints_.
        auto* jp = reinterpret_cast<Joint*>(j->GetUserData().pointer);
        if (jp) jp->joint_ = nullptr;
    }
    void SayGoodbye(b2Fixture*) override {}
};

// ------------------------------------------------------------------ Body

Body::Body(Physics* world, b2Body* body, const DisplayPtr& obj, BodyType type, std::size_t fixtures)
    : world_(world), body_(body), object_(obj), handler_(dynamic_cast<BodyGroup*>(obj.get())), type_(type),
      fixtureCount_(fixtures) {}

Body::~Body() = default;

bool Body::isBullet() const {
    return body_ && body_->IsBullet();
}
void Body::setBullet(bool on) {
    if (body_) body_->SetBullet(on);
}
bool Body::isFixedRotation() const {
    return body_ && body_->IsFixedRotation();
}
// Box2D recomputes the mass here, which it forbids during a step, so the call may have to wait.
// The captured handle keeps the Body alive until then, and body_ is tested again because the body
// may be gone by that time.
void Body::setFixedRotation(bool on) {
    if (!body_) return;
    world_->deferOrRun([self = shared_from_this(), on] {
        if (self->body_) self->body_->SetFixedRotation(on);
    });
}
// True only when there is at least one fixture and all of them are sensors.
bool Body::isSensor() const {
    if (!body_) return false;
    bool any = false;
    for (const b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
        if (!f->IsSensor()) return false;
        any = true;
    }
    return any;
}
void Body::setSensor(bool on) {
    if (!body_) return;
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext())
        f->SetSensor(on);
}
bool Body::isSleepingAllowed() const {
    return body_ && body_->IsSleepingAllowed();
}
void Body::setSleepingAllowed(bool on) {
    if (body_) body_->SetSleepingAllowed(on);
}
bool Body::isAwake() const {
    return body_ && body_->IsAwake();
}
void Body::setAwake(bool on) {
    if (body_) body_->SetAwake(on);
}

// Answers the value last asked for, which may still be waiting in deferred_, rather than Box2D's
// own flag.
bool Body::isActive() const {
    return body_ && active_;
}
// Switching a body off makes Box2D end its touching contacts. Unlike destroyBody(), this does not
// raise silent_, so handlers hear of them as Ended.
void Body::setActive(bool on) {
    if (!body_) return;
    active_ = on;
    world_->deferOrRun([self = shared_from_this(), on] {
        if (self->body_ && self->body_->IsEnabled() != on) self->body_->SetEnabled(on);
    });
}

Point Body::linearVelocity() const {
    if (!body_) return {};
    b2Vec2 v = body_->GetLinearVelocity();
    return {world_->toPx(v.x), world_->toPx(v.y)};
}
// Pixels per second in, metres per second to Box2D, which ignores this for static bodies and wakes
// a sleeping one when the velocity is not zero.
void Body::setLinearVelocity(double vx, double vy) {
    if (body_)
        body_->SetLinearVelocity(
            b2Vec2(static_cast<float>(world_->toM(vx)), static_cast<float>(world_->toM(vy))));
}
double Body::angularVelocity() const {
    return body_ ? body_->GetAngularVelocity() * kDegPerRad : 0;
}
void Body::setAngularVelocity(double degPerSecond) {
    if (body_) body_->SetAngularVelocity(static_cast<float>(degPerSecond / kDegPerRad));
}
double Body::linearDamping() const {
    return body_ ? body_->GetLinearDamping() : 0;
}
void Body::setLinearDamping(double d) {
    if (body_) body_->SetLinearDamping(static_cast<float>(d));
}
double Body::angularDamping() const {
    return body_ ? body_->GetAngularDamping() : 0;
}
void Body::setAngularDamping(double d) {
    if (body_) body_->SetAngularDamping(static_cast<float>(d));
}
double Body::gravityScale() const {
    return body_ ? body_->GetGravityScale() : 0;
}
void Body::setGravityScale(double s) {
    if (body_) body_->SetGravityScale(static_cast<float>(s));
}
double Body::mass() const {
    return body_ ? body_->GetMass() : 0;
}

// The force is passed on unscaled, while the point is a world position in pixels and is converted.
// The final true wakes a sleeping body, which would otherwise ignore the push.
void Body::applyForce(double fx, double fy, double atX, double atY) {
    if (!body_) return;
    body_->ApplyForce(b2Vec2(static_cast<float>(fx), static_cast<float>(fy)),
                      b2Vec2(static_cast<float>(world_->toM(atX)), static_cast<float>(world_->toM(atY))),
                      true);
}
void Body::applyLinearImpulse(double ix, double iy, double atX, double atY) {
    if (!body_) return;
    body_->ApplyLinearImpulse(
        b2Vec2(static_cast<float>(ix), static_cast<float>(iy)),
        b2Vec2(static_cast<float>(world_->toM(atX)), static_cast<float>(world_->toM(atY))), true);
}
void Body::applyTorque(double t) {
    if (body_) body_->ApplyTorque(static_cast<float>(t), true);
}
void Body::applyAngularImpulse(double i) {
    if (body_) body_->ApplyAngularImpulse(static_cast<float>(i), true);
}

Point Body::position() const {
    if (!body_) return {};
    b2Vec2 p = body_->GetPosition();
    return {world_->toPx(p.x), world_->toPx(p.y)};
}
double Body::rotation() const {
    return body_ ? body_->GetAngle() * kDegPerRad : 0;
}

// Writes the object at once, so the game reads the new place straight away, and moves the body now
// or, during a step, at the next flush(). The last values are set to match: syncIn() then sees no
// further move, and syncOut() does not overwrite the object with a rounded float.
void Body::setPosition(double x, double y) {
    if (!body_) return;
    if (auto o = object()) o->x = x, o->y = y;
    world_->deferOrRun([self = shared_from_this(), x, y] {
        if (!self->body_) return;
        b2Vec2 p(static_cast<float>(self->world_->toM(x)), static_cast<float>(self->world_->toM(y)));
        self->body_->SetTransform(p, self->body_->GetAngle());
        self->lastX_ = x, self->lastY_ = y;
        self->lastBx_ = p.x, self->lastBy_ = p.y;
    });
}

// Works in the same two stages as setPosition(). lastBa_ holds the float given to Box2D, since 90
// degrees turned into float radians and back is not exactly 90.
void Body::setRotation(double degrees) {
    if (!body_) return;
    if (auto o = object()) o->rotation = degrees;
    world_->deferOrRun([self = shared_from_this(), degrees] {
        if (!self->body_) return;
        float a = static_cast<float>(degrees / kDegPerRad);
        self->body_->SetTransform(self->body_->GetPosition(), a);
        self->lastRotation_ = degrees;
        self->lastBa_ = a;
    });
}

// ------------------------------------------------------------------ Joint

Joint::Joint(Physics* world, b2Joint* j, Kind kind, const BodyPtr& a, const BodyPtr& b)
    : world_(world), joint_(j), kind_(kind), a_(a), b_(b) {}

void Joint::remove() {
    if (joint_) world_->destroyJoint(*this);
}

double Joint::length() const {
    if (!joint_ || kind_ != Kind::Distance) return 0;
    return world_->toPx(static_cast<b2DistanceJoint*>(joint_)->GetLength());
}

// Box2D raises a length below b2_linearSlop to that value and answers what it took, so the limits
// use the answer. A spring keeps its wide limits and only gets a new rest length. The bodies are
// woken because a sleeping pair would not react.
void Joint::setLength(double px) {
    if (!joint_ || kind_ != Kind::Distance) return;
    auto* d = static_cast<b2DistanceJoint*>(joint_);
    float len = d->SetLength(static_cast<float>(world_->toM(px)));
    if (frequency_ <= 0) {
        // Rigid rod: both limits at the length.
        d->SetMinLength(b2_linearSlop);
        // Box2D keeps the minimum no greater than the maximum by clamping, so the order matters.
        // Shortening a rod from 5 m to 3 without lowering the minimum first would leave the
        // maximum stuck at 5.
        d->SetMaxLength(len);
        d->SetMinLength(len);
    }
    d->GetBodyA()->SetAwake(true);
    d->GetBodyB()->SetAwake(true);
}

void Joint::setFrequency(double hz) {
    frequency_ = hz > 0 ? hz : 0;
    applySpring();
}

void Joint::setDampingRatio(double r) {
    dampingRatio_ = r > 0 ? r : 0;
    applySpring();
}

// Turns frequency_ and dampingRatio_ into joint settings; runs when the joint is made and after
// either value is set. Above 0 Hz the stiffness follows from the frequency and the bodies' masses,
// and the limits open so that the spring alone holds the length. At 0 the two limits pin it.
void Joint::applySpring() {
    if (!joint_ || kind_ != Kind::Distance) return;
    auto* d = static_cast<b2DistanceJoint*>(joint_);
    float len = d->GetLength();
    if (frequency_ > 0) {
        float stiffness = 0, damping = 0;
        b2LinearStiffness(stiffness, damping, static_cast<float>(frequency_),
                          static_cast<float>(dampingRatio_), d->GetBodyA(), d->GetBodyB());
        d->SetMaxLength(b2_maxFloat);
        d->SetMinLength(0);
        d->SetStiffness(stiffness);
        d->SetDamping(damping);
    } else {
        d->SetStiffness(0);
        d->SetDamping(0);
        // The minimum goes down before the maximum is set, for the same clamping reason as in
        // setLength().
        d->SetMinLength(b2_linearSlop);
        d->SetMaxLength(len);
        d->SetMinLength(len);
    }
    d->GetBodyA()->SetAwake(true);
    d->GetBodyB()->SetAwake(true);
}

// ------------------------------------------------------------------ Physics

Physics& Physics::get() {
    static Physics p;
    return p;
}

// The listener has to exist before reset() runs, because reset() registers it with the new world.
Physics::Physics() : listener_(std::make_unique<Listener>(this)) {
    reset();
}

// Handles held elsewhere can outlive the world; with their pointers cut they report themselves
// dead instead of reaching into freed memory.
Physics::~Physics() {
    for (auto& b : bodies_)
        b->body_ = nullptr;
    for (auto& j : joints_)
        j->joint_ = nullptr;
    world_.reset();
}

// Leaves an empty, paused world with default settings. Objects and handles are cut loose before
// the old world goes. Queued records and deferred calls are dropped, not run, since they refer to
// its bodies.
void Physics::reset() {
    for (auto& b : bodies_) {
        if (auto o = b->object(); o && o->body == b) o->body.reset();
        b->body_ = nullptr;
    }
    for (auto& j : joints_)
        j->joint_ = nullptr;
    bodies_.clear();
    joints_.clear();
    pending_.clear();
    deferred_.clear();
    world_ = std::make_unique<b2World>(b2Vec2(0, 0));
    world_->SetContactListener(listener_.get());
    world_->SetDestructionListener(listener_.get());
    worldGroup_.reset();
    running_ = false;
    gravity_ = {0, 0};
    scale_ = 20;
    fixedStep_ = 0;
    velocityIterations_ = 8;
    positionIterations_ = 3;
}

void Physics::start() {
    running_ = true;
}
void Physics::pause() {
    running_ = false;
}

void Physics::setGravity(double gx, double gy) {
    gravity_ = {gx, gy};
    world_->SetGravity(b2Vec2(static_cast<float>(gx), static_cast<float>(gy)));
}

void Physics::setScale(double pixelsPerMetre) {
    // Phrased this way round, the test refuses NaN along with zero and negative values.
    if (!(pixelsPerMetre > 0)) return;
    if (!bodies_.empty()) log("physics: scale changed while bodies exist; they keep their metre positions");
    scale_ = pixelsPerMetre;
}

void Physics::setTimeStep(double seconds) {
    fixedStep_ = seconds > 0 ? seconds : 0;
}

void Physics::setIterations(int velocity, int position) {
    velocityIterations_ = std::max(1, velocity);
    positionIterations_ = std::max(1, position);
}

bool Physics::isLocked() const {
    return world_->IsLocked();
}

// When the world is unlocked fn has run by the time this returns; otherwise it waits its turn for
// flush(). So fn must own what it uses through shared handles, and check again that the body still
// exists.
void Physics::deferOrRun(std::function<void()> fn) {
    if (world_->IsLocked())
        deferred_.push_back(std::move(fn));
    else
        fn();
}

// Destroyed bodies stay in the list until the next flush(), so the size of the list would be too
// high.
std::size_t Physics::bodyCount() const {
    return std::count_if(bodies_.begin(), bodies_.end(), [](const BodyPtr& b) { return b->isValid(); });
}
std::size_t Physics::jointCount() const {
    return std::count_if(joints_.begin(), joints_.end(), [](const JointPtr& j) { return j->isValid(); });
}

void Physics::setWorldGroup(const GroupPtr& group) {
    worldGroup_ = group;
}

// Falls back to the stage's root when no group was set or the one set has died; worldGroup_ does
// not keep it alive.
GroupPtr Physics::worldGroup() const {
    GroupPtr g = worldGroup_.lock();
    return g ? g : Stage::get().root();
}

namespace {
// The group whose children's coordinates are those of g's children: g itself, or, while
// g sits at 0,0 unturned and unscaled, its parent's (up to the top of g's tree).
const Group* frameOf(const Group* g) {
    // Stops at the first group with a transform of its own. If a group at 0,0 sits inside the
    // world group, both climb to the same end; move it to 10,0 and the climb stops at that group,
    // so the frames differ.
    while (g->x == 0 && g->y == 0 && g->rotation == 0 && g->xScale == 1 && g->yScale == 1 && g->parent())
        g = g->parent();
    return g;
}

std::string describe(const DisplayObject& o) {
    return o.name.empty() ? std::string("an object") : "\"" + o.name + "\"";
}
} // namespace

// Body positions are copied to x and y as they are, which is right only if the parent's
// coordinates are the world group's. An object without a parent passes here, and flush() asks
// again once it has one.
bool Physics::sharesWorldFrame(const Group* parent) const {
    if (!parent) return true;
    GroupPtr w = worldGroup();
    return w && frameOf(parent) == frameOf(w.get());
}

// Builds the body at the object's present place, adds the fixtures, then links object, handle and
// Box2D body to each other. Answers null for a null object, during a step, or in a group with a
// different frame. An object has one body at a time, so an earlier one is destroyed first.
BodyPtr Physics::addBody(const DisplayPtr& obj, const BodyDef& def) {
    if (!obj) return nullptr;
    if (world_->IsLocked()) {
        log("physics: a body cannot be added while the world steps");
        return nullptr;
    }
    if (!sharesWorldFrame(obj->parent())) {
        log("physics: " + describe(*obj) +
            " gets no body: it is inside a group with its own position, rotation or scale, not in the world group");
        return nullptr;
    }
    if (obj->body) removeBody(obj->body);

    b2BodyDef bd;
    bd.type = toB2(def.type);
    bd.position.Set(static_cast<float>(toM(obj->x)), static_cast<float>(toM(obj->y)));
    bd.angle = static_cast<float>(obj->rotation / kDegPerRad);
    bd.bullet = def.isBullet;
    bd.fixedRotation = def.isFixedRotation;
    bd.enabled = def.isActive;
    bd.allowSleep = def.isSleepingAllowed;
    bd.linearVelocity.Set(static_cast<float>(toM(def.linearVelocity.x)),
                          static_cast<float>(toM(def.linearVelocity.y)));
    bd.angularVelocity = static_cast<float>(def.angularVelocity / kDegPerRad);
    bd.linearDamping = static_cast<float>(def.linearDamping);
    bd.angularDamping = static_cast<float>(def.angularDamping);
    bd.gravityScale = static_cast<float>(def.gravityScale);
    b2Body* bb = world_->CreateBody(&bd);

    std::size_t index = 0;
    for (const FixtureDef& f : def.fixtures) {
        ++index; // element numbers follow the caller's list even when one is left out
        b2FixtureDef fd;
        // Both shapes are declared outside the branches because fd.shape points at one of them
        // until CreateFixture() has cloned it.
        b2CircleShape circle;
        b2PolygonShape poly;
        if (const auto* c = std::get_if<CircleShape>(&f.shape)) {
            circle.m_radius = static_cast<float>(toM(c->radius));
            circle.m_p.Set(static_cast<float>(toM(c->x)), static_cast<float>(toM(c->y)));
            fd.shape = &circle;
        } else {
            const auto& pts = std::get<PolygonShape>(f.shape).points;
            std::string why;
            // A refused outline costs only this fixture; the body is made all the same, even if no
            // fixture is left.
            if (!convexOutline(pts, why)) {
                log("physics: polygon fixture " + std::to_string(index) + " of " + describe(*obj) +
                    " left out: " + why);
                continue;
            }
            b2Vec2 v[b2_maxPolygonVertices];
            for (std::size_t i = 0; i < pts.size(); ++i)
                v[i].Set(static_cast<float>(toM(pts[i].x)), static_cast<float>(toM(pts[i].y)));
            poly.Set(v, static_cast<int32>(pts.size()));
            fd.shape = &poly;
        }
        fd.density = static_cast<float>(f.density);
        fd.friction = static_cast<float>(f.friction);
        fd.restitution = static_cast<float>(f.bounce);
        fd.isSensor = f.isSensor;
        fd.filter.categoryBits = f.filter.categoryBits;
        fd.filter.maskBits = f.filter.maskBits;
        fd.filter.groupIndex = f.filter.groupIndex;
        // Comes back to handlers as the fixture's number. If the second of three is left out, they
        // see 1 and 3.
        fd.userData.pointer = index;
        bb->CreateFixture(&fd);
    }

    auto body = std::make_shared<Body>(this, bb, obj, def.type, def.fixtures.size());
    // Box2D looks for contacts in the next step, so the pointer is in place before the listener
    // reads it.
    bb->GetUserData().pointer = reinterpret_cast<uintptr_t>(body.get());
    body->active_ = def.isActive;
    body->lastX_ = obj->x, body->lastY_ = obj->y, body->lastRotation_ = obj->rotation;
    // These are the floats Box2D was given. syncOut() compares against them and leaves the
    // object's exact values alone until the body really moves.
    body->lastBx_ = bd.position.x, body->lastBy_ = bd.position.y, body->lastBa_ = bd.angle;
    // A body may be added before its object is shown; flush() destroys it for being off the stage
    // only after it has been on.
    body->wasOnStage_ = obj->isOnStage();
    body->parent_ = obj->parent();
    bodies_.push_back(body);
    obj->body = body;
    return body;
}

BodyPtr BodyGroup::addBody(const BodyDef& def) {
    return Physics::get().addBody(self(), def);
}

// Needs an unlocked world. Ended contacts go unreported, and attached joints are let go through
// SayGoodbye(). The handle stays in bodies_ until flush() sweeps it out, so the list can be walked
// meanwhile. The object's link is cleared only if it still names this body.
void Physics::destroyBody(Body& b) {
    if (!b.body_) return;
    silent_ = true;
    world_->DestroyBody(b.body_);
    silent_ = false;
    b.body_ = nullptr;
    if (auto o = b.object(); o && o->body.get() == &b) o->body.reset();
}

void Physics::removeBody(const BodyPtr& body) {
    if (!body || !body->body_) return;
    // The lambda owns the handle and destroyBody() tests body_ again, so a body removed twice
    // during one step is destroyed once.
    deferOrRun([this, body] { destroyBody(*body); });
}

void Physics::removeBody(const DisplayPtr& obj) {
    if (obj) removeBody(obj->body);
}

// During a step the shared handle is looked up in joints_ and the work is queued. The later call
// begins again at the top, so a joint that went with its body in the meantime is left alone.
void Physics::destroyJoint(Joint& j) {
    if (!j.joint_) return;
    if (world_->IsLocked()) {
        auto self =
            std::find_if(joints_.begin(), joints_.end(), [&](const JointPtr& p) { return p.get() == &j; });
        if (self != joints_.end()) deferred_.push_back([this, jp = *self] { destroyJoint(*jp); });
        return;
    }
    world_->DestroyJoint(j.joint_);
    // Box2D calls SayGoodbye() only for joints lost with a body, so here the pointer is cleared by
    // hand.
    j.joint_ = nullptr;
}

void Physics::removeJoint(const JointPtr& j) {
    if (j) destroyJoint(*j);
}

bool Physics::jointBodies(const BodyPtr& a, const BodyPtr& b, const char* what) const {
    if (!a || !b || !a->isValid() || !b->isValid() || a == b || a->world_ != this || b->world_ != this) {
        log(std::string("physics: a ") + what + " joint needs two different bodies");
        return false;
    }
    if (world_->IsLocked()) {
        log("physics: a joint cannot be made while the world steps");
        return false;
    }
    return true;
}

// The user data lets SayGoodbye() find the handle, and joints_ keeps the handle alive so that this
// address stays good.
JointPtr Physics::keepJoint(b2Joint* j, Joint::Kind kind, const BodyPtr& a, const BodyPtr& b) {
    auto jp = std::make_shared<Joint>(this, j, kind, a, b);
    j->GetUserData().pointer = reinterpret_cast<uintptr_t>(jp.get());
    joints_.push_back(jp);
    return jp;
}

JointPtr Physics::addJoint(const WeldJointDef& def) {
    if (!jointBodies(def.a, def.b, "weld")) return nullptr;
    b2WeldJointDef jd;
    // The anchor is a world point in pixels. Initialize() stores it relative to each body, along
    // with their present angle to one another, which the weld then holds.
    jd.Initialize(def.a->body_, def.b->body_,
                  b2Vec2(static_cast<float>(toM(def.anchor.x)), static_cast<float>(toM(def.anchor.y))));
    jd.collideConnected = def.collideConnected;
    return keepJoint(world_->CreateJoint(&jd), Joint::Kind::Weld, def.a, def.b);
}

JointPtr Physics::addJoint(const DistanceJointDef& def) {
    if (!jointBodies(def.a, def.b, "distance")) return nullptr;
    b2DistanceJointDef jd;
    jd.Initialize(def.a->body_, def.b->body_,
                  b2Vec2(static_cast<float>(toM(def.anchorA.x)), static_cast<float>(toM(def.anchorA.y))),
                  b2Vec2(static_cast<float>(toM(def.anchorB.x)), static_cast<float>(toM(def.anchorB.y))));
    // Initialize() took the distance between the anchors as the length; a given one replaces it,
    // but not below b2_linearSlop. The limits in jd still hold the old distance until
    // applySpring() sets them.
    if (def.length) jd.length = std::max(b2_linearSlop, static_cast<float>(toM(*def.length)));
    jd.collideConnected = def.collideConnected;
    JointPtr jp = keepJoint(world_->CreateJoint(&jd), Joint::Kind::Distance, def.a, def.b);
    jp->frequency_ = def.frequency > 0 ? def.frequency : 0;
    jp->dampingRatio_ = def.dampingRatio > 0 ? def.dampingRatio : 0;
    jp->applySpring();
    return jp;
}

// ------------------------------------------------------------------ stepping

void Physics::flush() {
    if (world_->IsLocked()) return;
    if (!deferred_.empty()) {
        // Moved out first, so a call that queues more work does not disturb the list being walked.
        auto work = std::move(deferred_);
        deferred_.clear();
        for (auto& fn : work)
            fn();
    }
    // destroyBody() leaves its entry in place, so the indexes hold during the loop; dead handles
    // are erased together afterwards.
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        BodyPtr b = bodies_[i];
        if (!b->body_) continue;
        DisplayPtr o = b->object();
        if (!o || o->body != b) {
            destroyBody(*b); // the object died or was given another body
            continue;
        }
        if (o->isOnStage())
            b->wasOnStage_ = true;
        else if (b->wasOnStage_) {
            destroyBody(*b); // taken off the stage: gone for good
            continue;
        }
        if (o->parent() != b->parent_) {
            b->parent_ = o->parent();
            if (!sharesWorldFrame(b->parent_)) {
                log("physics: " + describe(*o) +
                    " loses its body: it was moved into a group with its own position, rotation or scale");
                destroyBody(*b);
            }
        }
    }
    std::erase_if(bodies_, [](const BodyPtr& b) { return !b->body_; });
    std::erase_if(joints_, [](const JointPtr& j) { return !j->joint_; });
}

// Finds what the game changed by writing x, y or rotation directly: whatever differs from the
// values last seen. Only the changed part is replaced, so turning an object leaves its body's
// position as the simulation had it.
void Physics::syncIn() {
    for (auto& b : bodies_) {
        if (!b->body_) continue;
        DisplayPtr o = b->object();
        if (!o) continue;
        bool moved = o->x != b->lastX_ || o->y != b->lastY_;
        bool turned = o->rotation != b->lastRotation_;
        if (!moved && !turned) continue;
        b2Vec2 p = b->body_->GetPosition();
        float a = b->body_->GetAngle();
        if (moved) p.Set(static_cast<float>(toM(o->x)), static_cast<float>(toM(o->y)));
        if (turned) a = static_cast<float>(o->rotation / kDegPerRad);
        b->body_->SetTransform(p, a);
        b->lastX_ = o->x, b->lastY_ = o->y, b->lastRotation_ = o->rotation;
        b->lastBx_ = p.x, b->lastBy_ = p.y, b->lastBa_ = a;
    }
}

void Physics::syncOut() {
    for (auto& b : bodies_) {
        // The simulation does not move static bodies, so they have nothing to copy back.
        if (!b->body_ || b->type_ == BodyType::Static) continue;
        DisplayPtr o = b->object();
        if (!o) continue;
        b2Vec2 p = b->body_->GetPosition();
        float a = b->body_->GetAngle();
        // Unmoved bodies keep the exact values the game gave their objects.
        if (p.x != b->lastBx_ || p.y != b->lastBy_) {
            o->x = toPx(p.x), o->y = toPx(p.y);
            b->lastBx_ = p.x, b->lastBy_ = p.y;
        }
        if (a != b->lastBa_) {
            o->rotation = a * kDegPerRad;
            b->lastBa_ = a;
        }
        // Remembered so that the next syncIn() does not take these results for a move made by the
        // game.
        b->lastX_ = o->x, b->lastY_ = o->y, b->lastRotation_ = o->rotation;
    }
}

// A body whose records are still worth delivering: not destroyed, its object alive,
// still the object's body, and not taken off the stage (it goes at the next flush).
bool Physics::inPlay(const Body& b) const {
    if (!b.body_) return false;
    DisplayPtr o = b.object();
    return o && o->body.get() == &b && (!b.wasOnStage_ || o->isOnStage());
}

// Handlers may add or remove bodies or even step the world, so records are taken out in batches
// until none are left. A nested call returns at once and leaves its records to the outer loop.
void Physics::deliver() {
    if (delivering_) return; // records made by handlers join the running delivery
    delivering_ = true;
    auto send = [](const Contact& c, const BodyPtr& self, const BodyPtr& other, bool selfIsA) {
        if (!self->handler_) return;
        DisplayPtr obj = self->object();
        Collision col;
        col.phase = c.phase;
        // This pointer shares ownership of the object but points at its BodyGroup part, so the
        // receiver lives through its own handler.
        col.self = std::shared_ptr<BodyGroup>(obj, self->handler_);
        col.other = other->object();
        col.selfBody = self;
        col.otherBody = other;
        col.selfFixture = selfIsA ? c.fa : c.fb;
        col.otherFixture = selfIsA ? c.fb : c.fa;
        col.point = c.point;
        // Stored vectors run from a to b and are flipped for b, so the normal points from the
        // receiver to the other: (0, 1) for a is (0, -1) for b. The speed is a length and needs no
        // sign.
        double s = selfIsA ? 1 : -1;
        col.normal = {s * c.normal.x, s * c.normal.y};
        col.relativeVelocity = {s * c.relativeVelocity.x, s * c.relativeVelocity.y};
        col.relativeSpeed = std::hypot(c.relativeVelocity.x, c.relativeVelocity.y);
        col.self->onCollision(col);
    };
    while (!pending_.empty()) {
        auto batch = std::move(pending_);
        pending_.clear();
        for (const Contact& c : batch) {
            if (!inPlay(*c.a) || !inPlay(*c.b)) continue;
            send(c, c.a, c.b, true);
            // The first handler may have removed either body, so both are asked again before the
            // second one hears of the contact.
            if (!inPlay(*c.a) || !inPlay(*c.b)) continue;
            send(c, c.b, c.a, false);
        }
    }
    delivering_ = false;
}

// The order matters: dead bodies go before they can collide, the game's moves enter before the
// world advances, and objects get their new places before handlers look at them. The second
// flush() clears away what the handlers removed.
void Physics::step(double ms) {
    flush();
    // Zero, negative or NaN time moves nothing, but waiting records still go out.
    if (!(ms > 0)) {
        deliver();
        return;
    }
    syncIn();
    double total = std::min(ms, kMaxStepMs) / 1000.0;
    // A total of 0.05 s is 1.5 times kMaxSubStep, so it becomes two steps of 0.025 s. Subtracting
    // 1e-9 keeps rounding from turning an exact multiple into one step more.
    int n = std::max(1, static_cast<int>(std::ceil(total / kMaxSubStep - 1e-9)));
    float dt = static_cast<float>(total / n);
    for (int i = 0; i < n; ++i)
        world_->Step(dt, velocityIterations_, positionIterations_);
    syncOut();
    deliver();
    flush();
    deliver(); // "ended" from bodies switched off by deferred changes
}

// A paused world is still flushed and its records delivered, so removals take effect without any
// time passing.
void Physics::update(double frameMs) {
    if (!running_) {
        flush();
        deliver();
        return;
    }
    // A fixed step replaces the frame time: with 1/60 s set, each update advances about 16.7 ms
    // whatever frameMs says.
    step(fixedStep_ > 0 ? fixedStep_ * 1000.0 : frameMs);
}

} // namespace engine
