#pragma once
// Adverts in the "free" and "lite" editions.
//
// STAND-IN: records that start-up initialised the module, so the start-up order and the
// network retry can be tested. The adverts work (banners, full-screen adverts between
// levels, the ad provider and the advertising network client) replaces this file.

namespace clovo::AdNetwork {

void initialize();
bool isActive();
void reset(); // tests

} // namespace clovo::AdNetwork
