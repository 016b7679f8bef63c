#pragma once
// State that lives for the whole run, reset in one place. Every module that keeps such
// state (loaded sounds, the save record, the signed-in player, the camera, the particle
// layers, the engine's singletons) registers how to put it back to its start, with one
// line at namespace scope in its own source file:
//
//   const bool kRunStateRegistered = engine::runState::add("Sound", [] { Sound::reset(); });
//
// resetAll() runs the game's resets first, in the order they were registered, then the
// engine's (the game's resets may still hand things back to the engine: timers,
// listeners). The test harness calls it when it starts and when it ends, so a test does
// not need to know which modules keep state.

#include <functional>
#include <string>
#include <vector>

namespace engine::runState {

enum class Layer { game, engine };

// Registers a reset; answers true (for the one-line registration above). A second
// registration under the same name replaces the first.
bool add(const std::string& name, std::function<void()> reset, Layer layer = Layer::game);

// Runs every registered reset: the game's, then the engine's.
void resetAll();

// The registered names in the order resetAll runs them (tests).
std::vector<std::string> names();

} // namespace engine::runState
