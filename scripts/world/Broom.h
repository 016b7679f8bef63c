#pragma once
// Dark matter: while the player holds a finger on the screen after launch, a black hole
// under the finger with the mass of a level black hole pulls the cow and the asteroids;
// when the finger lifts it fades and weighs nothing again. Holding it uses up a capacity
// of 1 in steps of 0.01 (every hold at least one step), shown on the level's mass meter.
// It swallows any mover that reaches its core; swallowing the cow freezes it.
//
// The capacity is counted in whole steps (100 at the start), so 27 steps leave exactly
// 0.73.

#include "scripts/world/SpaceObject.h"

#include <functional>
#include <memory>
#include <optional>

namespace clovo {

class DarkMatter : public SpaceObject {
  public:
    static constexpr int kSteps = 100;        // capacity 1 in steps of 0.01
    static constexpr double kStepMs = 100;
    static constexpr double kSpin = 50;
    static constexpr double kFadeMs = 250;

    double capacity = 1;   // stepsLeft / 100
    int stepsLeft = kSteps;
    bool frozen = false;
    double creationTime = 0;
    double screenX = 0, screenY = 0; // the finger (written by the level scene)
    bool isFocus = false;
    std::optional<std::int64_t> focusTouch; // the touch the level scene captured for it
    std::function<void(double)> onCapacity;

    void beefUp();
    void slimDown();
    bool isBeefingUp() const { return holding_; }
    void updateMassCapacity();
    double getCurrentCapacity() const { return capacity; }
    // Puts it at the world point under its finger (screenX, screenY) through the camera.
    void followFinger();

    void onCollision(const engine::Collision& c) override;

  protected:
    void firstContact(Mover& m) override;
    engine::TimerHandle defer(std::function<void()> fn) override;

  private:
    bool holding_ = false;
    bool consumed_ = false;
    engine::TimerHandle stepTimer_;
    void swirl();
};
using DarkMatterPtr = std::shared_ptr<DarkMatter>;

namespace Broom {
// The dark matter of a level at (0, 0), not yet in any group; the callback gets the new
// capacity after every consumed step.
DarkMatterPtr create(std::function<void(double)> onCapacity);
inline double getTimeStep() { return DarkMatter::kStepMs; }
EmitterRecord swirlRecord();
} // namespace Broom

} // namespace clovo
