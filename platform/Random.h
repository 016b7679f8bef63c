#pragma once
// The game's random sources: two streams, both seeded from the one seed (start-up, or --seed).
// - engine::random: the play stream. Only draws that change how a level plays come from it
//   (random spins, swarm times and spreads, flare directions and bubble sizes, random asteroid
//   sizes and rotation), so a recorded input replays to the same outcome.
// - engine::looks::random: the looks stream, for everything that only changes what is seen or
//   heard (particles, twinkling stars, decorations, colours, thought bubbles, sounds, menus).
//   Drawing more or fewer looks numbers never moves the play stream.
// random(a, b) answers a whole number from a to b, both ends included; random() a number in [0, 1).

#include <cstdint>

namespace engine {

void seedRandom(std::uint64_t seed); // seeds both streams
int random(int a, int b);   // a <= result <= b (swapped when a > b)
int random(int n);          // 1 <= result <= n
double random();            // 0 <= result < 1

namespace looks {
int random(int a, int b);
int random(int n);
double random();
} // namespace looks

} // namespace engine
