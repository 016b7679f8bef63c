#include "scripts/services/AdNetwork.h"

#include "platform/RunState.h"
#include "platform/Log.h"

namespace clovo::AdNetwork {

namespace {
bool g_active = false;
}

// STAND-IN, see AdNetwork.h.
void initialize() {
    g_active = true;
    engine::log("Adverts: no ad provider in this build yet");
}
bool isActive() { return g_active; }
void reset() { g_active = false; }

const bool kRunStateRegistered = engine::runState::add("AdNetwork", reset);

} // namespace clovo::AdNetwork
