// The benchmarks' main: harnesses play this game (its content area), as the clovo binary does.
#include <benchmark/benchmark.h>

#include "app/Identity.h"
#include "platform/TestHarness.h"

int main(int argc, char** argv) {
    engine::TestHarness::setDefaultIdentity(clovo::gameIdentity());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
