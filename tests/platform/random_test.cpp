// The two random streams: what only changes the looks never moves the numbers play draws.
#include <gtest/gtest.h>

#include <vector>

#include "platform/Random.h"

namespace {

// Goes on from wherever the play stream stands, so a caller that compares two runs seeds first.
// The range is wide so that two different streams practically can't agree on all 50 numbers.
std::vector<int> playDraws(int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(engine::random(1, 1000000));
    return v;
}

} // namespace

TEST(Random, LooksDrawsNeverMoveThePlayStream) {
    engine::seedRandom(42);
    const std::vector<int> alone = playDraws(50);

    engine::seedRandom(42);
    std::vector<int> mixed;
    for (int i = 0; i < 50; ++i) {
        // Any number of looks draws of any kind between two play draws.
        for (int k = 0; k < i % 7; ++k) engine::looks::random(1, 6);
        // Runs even when i % 7 is 0, so each round makes one to seven looks draws before its play
        // draw.
        engine::looks::random();
        mixed.push_back(engine::random(1, 1000000));
    }
    EXPECT_EQ(mixed, alone);
}

TEST(Random, BothStreamsStartAgainFromTheSeed) {
    auto looksDraws = [] {
        std::vector<int> v;
        for (int i = 0; i < 50; ++i) v.push_back(engine::looks::random(1, 1000000));
        return v;
    };
    engine::seedRandom(7);
    const auto play7 = playDraws(50);
    const auto looks7 = looksDraws();
    engine::seedRandom(8);
    const auto play8 = playDraws(50);
    // The looks stream has moved 50 draws since seed 7 and wasn't read under seed 8, so the looks
    // comparison below holds only if seeding resets that stream too.
    engine::seedRandom(7);
    EXPECT_EQ(playDraws(50), play7);
    EXPECT_EQ(looksDraws(), looks7);
    EXPECT_NE(play8, play7) << "another seed, other play numbers";
    EXPECT_NE(looks7, play7) << "the looks stream is not a copy of the play stream";
}

TEST(Random, WholeNumbersStayWithinBothEnds) {
    struct Case {
        int a, b, lo, hi;
    };
    // Ends given in reverse, as in 3, 1, must still yield 1 to 3; with 4, 4 one draw meets both
    // ends.
    for (const Case& c : {Case{1, 3, 1, 3}, Case{3, 1, 1, 3}, Case{-5, 5, -5, 5}, Case{4, 4, 4, 4}}) {
        bool sawLo = false, sawHi = false;
        for (int i = 0; i < 400; ++i) {
            // Both streams feed the same two flags: bounds are checked on each draw, but an end
            // counts as seen whichever stream hits it. Over 800 draws, missing one of the 11
            // values in -5..5 is practically impossible.
            for (int r : {engine::random(c.a, c.b), engine::looks::random(c.a, c.b)}) {
                ASSERT_GE(r, c.lo);
                ASSERT_LE(r, c.hi);
                sawLo |= r == c.lo, sawHi |= r == c.hi;
            }
        }
        EXPECT_TRUE(sawLo && sawHi) << c.a << ".." << c.b << ": both ends are drawn";
    }
    for (int i = 0; i < 400; ++i) {
        double d = engine::looks::random();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
    }
}
