/*
 * Keeps one flag for the whole process: init() sets it and reset() clears it.
 */
#include "scripts/Achievements.h"

namespace clovo::Achievements {

namespace {
bool g_initialized = false;
}

// STAND-IN, see Achievements.h.
void init() { g_initialized = true; }
bool isInitialized() { return g_initialized; }
void reset() { g_initialized = false; }

} // namespace clovo::Achievements
