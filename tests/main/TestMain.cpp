// The test programs' main: every test harness plays this game (its content area, title
// and save folder), as the clovo binary does.
#include <gtest/gtest.h>

#include "app/Identity.h"
#include "platform/TestHarness.h"

int main(int argc, char** argv) {
    engine::TestHarness::setDefaultIdentity(clovo::gameIdentity());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
