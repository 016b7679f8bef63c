#pragma once
// Achievements and leaderboards on the platform's game service.
//
// STAND-IN: records that start-up initialised the module. The presentation kit work
// (the game-service providers, reports, retries and the stored totals) replaces this
// file with the full module.

namespace clovo::Achievements {

void init();
bool isInitialized();
void reset(); // tests

} // namespace clovo::Achievements
