#include "platform/Random.h"

#include <random>
#include <utility>

namespace engine {

namespace {
std::mt19937_64& playGenerator() {
    static std::mt19937_64 g(1);
    return g;
}

// The looks stream starts from the same seed, moved by a fixed odd constant so that its
// numbers are not the play stream's numbers.
constexpr std::uint64_t kLooksOffset = 0x9E3779B97F4A7C15ull;

std::mt19937_64& looksGenerator() {
    static std::mt19937_64 g(1 ^ kLooksOffset);
    return g;
}

int draw(std::mt19937_64& g, int a, int b) {
    if (a > b) std::swap(a, b);
    std::uniform_int_distribution<int> d(a, b);
    return d(g);
}

double draw(std::mt19937_64& g) {
    std::uniform_real_distribution<double> d(0.0, 1.0);
    return d(g);
}
} // namespace

void seedRandom(std::uint64_t seed) {
    playGenerator().seed(seed);
    looksGenerator().seed(seed ^ kLooksOffset);
}

int random(int a, int b) { return draw(playGenerator(), a, b); }
int random(int n) { return random(1, n); }
double random() { return draw(playGenerator()); }

namespace looks {
int random(int a, int b) { return draw(looksGenerator(), a, b); }
int random(int n) { return random(1, n); }
double random() { return draw(looksGenerator()); }
} // namespace looks

} // namespace engine
