#pragma once
// The game's one random source. random(a, b) answers a whole number from a to b, both
// ends included; random() a number in [0, 1). Seeded once at start-up (or by --seed).

#include <cstdint>

namespace engine {

void seedRandom(std::uint64_t seed);
int random(int a, int b);   // a <= result <= b (swapped when a > b)
int random(int n);          // 1 <= result <= n
double random();            // 0 <= result < 1

} // namespace engine
