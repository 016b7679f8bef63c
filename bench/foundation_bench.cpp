// Start-up costs of the foundation: the save store's initialize on a full-edition record
// already on disk, and loading a level file of 100 objects.
//
//   build/bench/foundation_bench

#include "platform/Files.h"
#include "platform/Log.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/level/LevelLoader.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace clovo;
namespace fs = std::filesystem;

namespace {

// One folder for the whole process, made on the first call; the process id keeps two runs at once
// apart. It serves as both documents and resource folder, and its levels subfolder must exist
// because an ofstream creates no folders.
fs::path scratch() {
    static fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("clovo-foundation-bench-" + std::to_string(::getpid()));
        fs::create_directories(d / "levels");
        return d;
    }();
    return dir;
}

// Times initialize() alone: every iteration puts the same record back on disk and resets the store
// while the timer is paused.
void BM_InitializeFullRecord(benchmark::State& state) {
    // Log lines are dropped during the benchmark, so printing them does not count in the time; the
    // sink is taken off again at the end.
    engine::setLogSink([](const std::string&) {});
    engine::Files::setDocumentsDir(scratch());
    engine::Files::setResourceDir(scratch());
    DataManager::setEditionOverride("full");
    json rec = DataManager::defaultRecord(Edition::full);
    for (auto& g : rec["galaxies"])
        for (auto& l : g["levels"]) l["highscore"] = 12345, l["onSlide"] = 1;
    std::string text = rec.dump();
    for (auto _ : state) {
        state.PauseTiming();
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before initialize() runs.
        std::ofstream(scratch() / "data.json") << text; // a complete record: nothing to write back
        DataManager::reset();
        DataManager::setEditionOverride("full");
        state.ResumeTiming();
        benchmark::DoNotOptimize(DataManager::initialize());
    }
    engine::setLogSink(nullptr);
}
BENCHMARK(BM_InitializeFullRecord)->Unit(benchmark::kMillisecond);

// Builds the level text: the 99 elements of the loop and the grassPlanet make 100, beside the
// clovo.
std::string level100() {
    std::ostringstream o;
    o << "<level showTutorial=\"true\" firstTutorial=\"1\" lastTutorial=\"3\">\n<width>4000</width><height>3000</height>\n<galaxy>\n";
    o << "<clovo x=\"200\" y=\"2800\"/>\n<grassPlanet x=\"3800\" y=\"200\" moon1=\"true\" moon1Distance=\"90\" moon1Angle=\"10\" moon1Speed=\"30\" ring1=\"20\"/>\n";
    for (int i = 0; i < 99; ++i) {
        // Spreads the positions without random numbers, so each run loads the same level. x stays
        // in 100..3899 and y in 100..2899, inside the 4000 x 3000 level; i = 10 gives x = 270, y =
        // 2210.
        int x = 100 + (i * 397) % 3800, y = 100 + (i * 211) % 2800;
        switch (i % 6) {
        case 0: o << "<smallRegularPlanet x=\"" << x << "\" y=\"" << y << "\" planetSpeed=\"10\" moon2=\"true\" moon2Distance=\"60\" moon2Angle=\"45\" moon2Speed=\"90\" ring1=\"20\" ring3=\"-10\"/>\n"; break;
        case 1: o << "<mediumSun x=\"" << x << "\" y=\"" << y << "\" sunSpeed=\"3\" flare1=\"true\" flare1Angle1=\"90\" flare1Angle2=\"0\" flare1Angle3=\"270\" flare1Angle4=\"0\" flare1Magnitude=\"2\" flare1Intensity=\"5\" flare1Interval=\"3000\" flare1Delay=\"250\"/>\n"; break;
        case 2: o << "<asteroid x=\"" << x << "\" y=\"" << y << "\" class=\"small\" randomRotation=\"true\" force=\"5\" direction=\"90\" swarm=\"true\" swarmInterval1=\"500\" swarmInterval2=\"900\" swarmNumber=\"4\" swarmSpread=\"20\" swarmDelay=\"100\"/>\n"; break;
        // The exit swaps the coordinates, with x wrapped to stay below the height: i = 9 puts the
        // hole at (3673, 1999) and its exit at (1999, 873).
        case 3: o << "<wormHole x=\"" << x << "\" y=\"" << y << "\" wormHoleSpeed=\"40\"><exit x=\"" << y << "\" y=\"" << x % 2800 << "\"/></wormHole>\n"; break;
        case 4: o << "<bigGasPlanet x=\"" << x << "\" y=\"" << y << "\" planetSpeed=\"-5\"/>\n"; break;
        default: o << "<cowBell x=\"" << x << "\" y=\"" << y << "\"/>\n"; break;
        }
    }
    o << "</galaxy>\n</level>\n";
    return o.str();
}

void BM_LoadLevel100Objects(benchmark::State& state) {
    // The file name has to match the "9" and "1" passed to load() below. It is written once,
    // outside the timing.
    std::ofstream(scratch() / "levels" / "galaxy9_level1.oel") << level100();
    engine::Files::setResourceDir(scratch());
    std::size_t objects = 0;
    for (auto _ : state) {
        LevelData d = LevelLoader::load(std::string("9"), std::string("1"));
        objects = d.objects.size();
        benchmark::DoNotOptimize(d);
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_LoadLevel100Objects)->Unit(benchmark::kMicrosecond);

} // namespace
