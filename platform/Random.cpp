#include "platform/Random.h"

#include <random>
#include <utility>

namespace engine {

namespace {
std::mt19937_64& generator() {
    static std::mt19937_64 g(1);
    return g;
}
} // namespace

void seedRandom(std::uint64_t seed) { generator().seed(seed); }

int random(int a, int b) {
    if (a > b) std::swap(a, b);
    std::uniform_int_distribution<int> d(a, b);
    return d(generator());
}

int random(int n) { return random(1, n); }

double random() {
    std::uniform_real_distribution<double> d(0.0, 1.0);
    return d(generator());
}

} // namespace engine
