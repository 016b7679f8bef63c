// The save record as the game reads it at every start: the first byte picks the edition of
// the build, the rest is the file "data.json". The file is read (or refused as damaged),
// merged with the defaults, written, read again and merged again: the second merge changes
// nothing and the record comes back equal, so no file is rewritten at every start. The
// merged record has the edition's shape, and the typed views read it without throwing.

#include "FuzzSupport.h"
#include "platform/Files.h"
#include "scripts/foundation/Config.h"
#include "scripts/foundation/DataManager.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace DM = clovo::DataManager;
using nlohmann::json;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    // Small files on a memory disk when there is one: every input is written and read twice.
    std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    const auto dir = base / ("clovo-save-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    engine::Files::setDocumentsDir(dir);
    clovo::Config::get().loadFromText(clovo::Config::defaults().dump());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (size == 0) return 0;
    const clovo::Edition edition = static_cast<clovo::Edition>(data[0] % 3);
    {
        std::ofstream out(engine::Files::documentPath("data.json"), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    auto stored = DM::load();
    json first = stored ? std::move(*stored) : DM::defaultRecord(edition);
    DM::merge(first, edition);

    const json& galaxies = first["galaxies"];
    const std::string flavor = first["app"]["flavor"].get<std::string>();
    FUZZ_CHECK(flavor == "full" || flavor == "free" || flavor == "lite");
    FUZZ_CHECK(galaxies.is_array() && galaxies.size() == (flavor == "lite" ? 2u : 4u));
    for (const json& g : galaxies) {
        FUZZ_CHECK(g["levels"].is_array() && g["levels"].size() == (edition == clovo::Edition::lite ? 8u : 24u));
        FUZZ_CHECK(g["cowBellsCollected"].is_number());
    }

    FUZZ_CHECK(DM::save(&first), "the merged record could not be written");
    auto again = DM::load();
    FUZZ_CHECK(again.has_value(), "the written record does not read back");
    json second = std::move(*again);
    const bool changed = DM::merge(second, edition);
    FUZZ_CHECK(!changed, "the second start changes the record again: " + first.dump().substr(0, 300));
    FUZZ_CHECK(second == first, "the record read back differs from the one written");

    // The typed views over the merged record.
    DM::record() = second;
    (void)DM::app();
    (void)DM::settings();
    (void)DM::rating();
    (void)DM::galaxies();
    (void)DM::achievements();
    (void)DM::leaderboards();
    DM::record() = json();
    return 0;
}
