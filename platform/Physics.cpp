#include "platform/Physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "platform/Clock.h"
#include "platform/Log.h"

namespace engine {

namespace {
constexpr double kDegPerRad = 180.0 / std::numbers::pi;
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
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = p[i];
        const Point& b = p[(i + 1) % n];
        const Point& c = p[(i + 2) % n];
        area2 += a.x * b.y - b.x * a.y;
        double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        int s = cross > 1e-9 ? 1 : cross < -1e-9 ? -1 : 0;
        if (s != 0) {
            if (sign != 0 && s != sign) {
                why = "not convex";
                return false;
            }
            sign = s;
        }
    }
    if (std::abs(area2) < 1e-6) {
        why = "no area";
        return false;
    }
    return true;
}
} // namespace

// ------------------------------------------------------------------ listener

struct Physics::Contact {
    bool began;
    BodyPtr a, b;
    int ia, ib;
};

struct Physics::Listener : b2ContactListener, b2DestructionListener {
    Physics* p;
    explicit Listener(Physics* w) : p(w) {}

    void record(b2Contact* c, bool began) {
        if (p->silent_) return;
        b2Fixture* fa = c->GetFixtureA();
        b2Fixture* fb = c->GetFixtureB();
        auto* ba = reinterpret_cast<Body*>(fa->GetBody()->GetUserData().pointer);
        auto* bb = reinterpret_cast<Body*>(fb->GetBody()->GetUserData().pointer);
        if (!ba || !bb) return;
        p->pending_.push_back({began, ba->shared_from_this(), bb->shared_from_this(),
                               static_cast<int>(fa->GetUserData().pointer),
                               static_cast<int>(fb->GetUserData().pointer)});
    }
    void BeginContact(b2Contact* c) override { record(c, true); }
    void EndContact(b2Contact* c) override { record(c, false); }

    // A body's destruction takes its joints with it.
    void SayGoodbye(b2Joint* j) override {
        auto* jp = reinterpret_cast<Joint*>(j->GetUserData().pointer);
        if (jp) jp->joint_ = nullptr;
    }
    void SayGoodbye(b2Fixture*) override {}
};

// ------------------------------------------------------------------ Body

Body::Body(Physics* world, b2Body* body, WeakDisplay obj, BodyType type, std::size_t fixtures)
    : world_(world), body_(body), object_(std::move(obj)), type_(type), fixtureCount_(fixtures) {}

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
void Body::setFixedRotation(bool on) {
    if (!body_) return;
    world_->deferOrRun([self = shared_from_this(), on] {
        if (self->body_) self->body_->SetFixedRotation(on);
    });
}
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

bool Body::isActive() const {
    return body_ && body_->IsEnabled();
}
void Body::setActive(bool on) {
    if (!body_) return;
    world_->deferOrRun([self = shared_from_this(), on] {
        if (self->body_ && self->body_->IsEnabled() != on) self->body_->SetEnabled(on);
    });
}

Point Body::linearVelocity() const {
    if (!body_) return {};
    b2Vec2 v = body_->GetLinearVelocity();
    return {world_->toPx(v.x), world_->toPx(v.y)};
}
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

void Joint::setLength(double px) {
    if (!joint_ || kind_ != Kind::Distance) return;
    auto* d = static_cast<b2DistanceJoint*>(joint_);
    float len = d->SetLength(static_cast<float>(world_->toM(px)));
    if (frequency_ <= 0) {
        // Rigid rod: both limits at the length.
        d->SetMinLength(b2_linearSlop);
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

Physics::Physics() : listener_(std::make_unique<Listener>(this)) {
    reset();
}

Physics::~Physics() {
    for (auto& b : bodies_)
        b->body_ = nullptr;
    for (auto& j : joints_)
        j->joint_ = nullptr;
    world_.reset();
}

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

void Physics::deferOrRun(std::function<void()> fn) {
    if (world_->IsLocked())
        deferred_.push_back(std::move(fn));
    else
        fn();
}

std::size_t Physics::bodyCount() const {
    return std::count_if(bodies_.begin(), bodies_.end(), [](const BodyPtr& b) { return b->isValid(); });
}
std::size_t Physics::jointCount() const {
    return std::count_if(joints_.begin(), joints_.end(), [](const JointPtr& j) { return j->isValid(); });
}

BodyPtr Physics::addBody(const DisplayPtr& obj, BodyType type, const std::vector<FixtureDef>& fixtures) {
    if (!obj) return nullptr;
    if (world_->IsLocked()) {
        log("physics: a body cannot be added while the world steps");
        return nullptr;
    }
    if (obj->body) removeBody(obj->body);

    b2BodyDef def;
    def.type = toB2(type);
    def.position.Set(static_cast<float>(toM(obj->x)), static_cast<float>(toM(obj->y)));
    def.angle = static_cast<float>(obj->rotation / kDegPerRad);
    b2Body* bb = world_->CreateBody(&def);

    std::size_t index = 0;
    for (const FixtureDef& f : fixtures) {
        ++index; // element numbers follow the caller's list even when one is left out
        b2FixtureDef fd;
        b2CircleShape circle;
        b2PolygonShape poly;
        if (const auto* c = std::get_if<CircleShape>(&f.shape)) {
            circle.m_radius = static_cast<float>(toM(c->radius));
            circle.m_p.Set(static_cast<float>(toM(c->x)), static_cast<float>(toM(c->y)));
            fd.shape = &circle;
        } else {
            const auto& pts = std::get<PolygonShape>(f.shape).points;
            std::string why;
            if (!convexOutline(pts, why)) {
                log("physics: polygon fixture " + std::to_string(index) + " of \"" + obj->name +
                    "\" left out: " + why);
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
        fd.userData.pointer = index;
        bb->CreateFixture(&fd);
    }

    auto body = std::make_shared<Body>(this, bb, WeakDisplay(obj), type, fixtures.size());
    bb->GetUserData().pointer = reinterpret_cast<uintptr_t>(body.get());
    body->lastX_ = obj->x, body->lastY_ = obj->y, body->lastRotation_ = obj->rotation;
    body->lastBx_ = def.position.x, body->lastBy_ = def.position.y, body->lastBa_ = def.angle;
    body->wasOnStage_ = obj->isOnStage();
    bodies_.push_back(body);
    obj->body = body;
    return body;
}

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
    deferOrRun([this, body] { destroyBody(*body); });
}

void Physics::removeBody(const DisplayPtr& obj) {
    if (obj) removeBody(obj->body);
}

void Physics::destroyJoint(Joint& j) {
    if (!j.joint_) return;
    if (world_->IsLocked()) {
        auto self =
            std::find_if(joints_.begin(), joints_.end(), [&](const JointPtr& p) { return p.get() == &j; });
        if (self != joints_.end()) deferred_.push_back([this, jp = *self] { destroyJoint(*jp); });
        return;
    }
    world_->DestroyJoint(j.joint_);
    j.joint_ = nullptr;
}

void Physics::removeJoint(const JointPtr& j) {
    if (j) destroyJoint(*j);
}

JointPtr Physics::newWeldJoint(const DisplayPtr& a, const DisplayPtr& b, double anchorX, double anchorY) {
    if (!a || !b || !a->body || !b->body || !a->body->isValid() || !b->body->isValid() ||
        a->body == b->body) {
        log("physics: weld joint needs two objects with bodies");
        return nullptr;
    }
    if (world_->IsLocked()) {
        log("physics: a joint cannot be made while the world steps");
        return nullptr;
    }
    b2WeldJointDef jd;
    jd.Initialize(a->body->body_, b->body->body_,
                  b2Vec2(static_cast<float>(toM(anchorX)), static_cast<float>(toM(anchorY))));
    b2Joint* j = world_->CreateJoint(&jd);
    auto jp = std::make_shared<Joint>(this, j, Joint::Kind::Weld, a->body, b->body);
    j->GetUserData().pointer = reinterpret_cast<uintptr_t>(jp.get());
    joints_.push_back(jp);
    return jp;
}

JointPtr Physics::newDistanceJoint(const DisplayPtr& a, const DisplayPtr& b, double ax, double ay, double bx,
                                   double by, double frequency, double dampingRatio) {
    if (!a || !b || !a->body || !b->body || !a->body->isValid() || !b->body->isValid() ||
        a->body == b->body) {
        log("physics: distance joint needs two objects with bodies");
        return nullptr;
    }
    if (world_->IsLocked()) {
        log("physics: a joint cannot be made while the world steps");
        return nullptr;
    }
    b2DistanceJointDef jd;
    jd.Initialize(a->body->body_, b->body->body_,
                  b2Vec2(static_cast<float>(toM(ax)), static_cast<float>(toM(ay))),
                  b2Vec2(static_cast<float>(toM(bx)), static_cast<float>(toM(by))));
    b2Joint* j = world_->CreateJoint(&jd);
    auto jp = std::make_shared<Joint>(this, j, Joint::Kind::Distance, a->body, b->body);
    j->GetUserData().pointer = reinterpret_cast<uintptr_t>(jp.get());
    jp->frequency_ = frequency > 0 ? frequency : 0;
    jp->dampingRatio_ = dampingRatio > 0 ? dampingRatio : 0;
    jp->applySpring();
    joints_.push_back(jp);
    return jp;
}

// ------------------------------------------------------------------ stepping

void Physics::flush() {
    if (world_->IsLocked()) return;
    if (!deferred_.empty()) {
        auto work = std::move(deferred_);
        deferred_.clear();
        for (auto& fn : work)
            fn();
    }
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
        else if (b->wasOnStage_)
            destroyBody(*b); // taken off the stage: gone for good
    }
    std::erase_if(bodies_, [](const BodyPtr& b) { return !b->body_; });
    std::erase_if(joints_, [](const JointPtr& j) { return !j->joint_; });
}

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
        b->lastX_ = o->x, b->lastY_ = o->y, b->lastRotation_ = o->rotation;
    }
}

void Physics::deliver() {
    if (delivering_) return; // records made by handlers join the running delivery
    delivering_ = true;
    auto send = [](const BodyPtr& self, const BodyPtr& other, int selfIdx, int otherIdx, bool began) {
        DisplayPtr obj = self->object();
        if (!obj || obj->body != self || !obj->hasListener("collision")) return;
        Event e;
        e.name = "collision";
        e.phase = began ? TouchPhase::Began : TouchPhase::Ended;
        e.time = Clock::get().now();
        e.target = obj;
        e.other = other->object();
        e.selfElement = selfIdx;
        e.otherElement = otherIdx;
        obj->dispatch(e);
    };
    while (!pending_.empty()) {
        auto batch = std::move(pending_);
        pending_.clear();
        for (const Contact& c : batch) {
            if (!c.a->body_ || !c.b->body_) continue;
            send(c.a, c.b, c.ia, c.ib, c.began);
            if (!c.a->body_ || !c.b->body_) continue;
            send(c.b, c.a, c.ib, c.ia, c.began);
        }
    }
    delivering_ = false;
}

void Physics::step(double ms) {
    flush();
    if (!(ms > 0)) {
        deliver();
        return;
    }
    syncIn();
    double total = std::min(ms, kMaxStepMs) / 1000.0;
    int n = std::max(1, static_cast<int>(std::ceil(total / kMaxSubStep - 1e-9)));
    float dt = static_cast<float>(total / n);
    for (int i = 0; i < n; ++i)
        world_->Step(dt, velocityIterations_, positionIterations_);
    syncOut();
    deliver();
    flush();
    deliver(); // "ended" from bodies switched off by deferred changes
}

void Physics::update(double frameMs) {
    if (!running_) {
        flush();
        deliver();
        return;
    }
    step(fixedStep_ > 0 ? fixedStep_ * 1000.0 : frameMs);
}

} // namespace engine
