/*
 * Turns compile-time macros into paths; only screenshots() and tempDir() touch the disk.
 */
#include "support/Paths.h"

#include <unistd.h>

namespace testpaths {
std::filesystem::path fixtures() { return CLOVO_TEST_FIXTURES; }
std::filesystem::path screenshots() {
    std::filesystem::path p = CLOVO_TEST_OUTPUT;
    std::filesystem::create_directories(p);
    return p;
}
std::filesystem::path resources() { return std::filesystem::path(CLOVO_BUILD_DIR) / "resources"; }
std::filesystem::path sourceDir() { return CLOVO_SOURCE_DIR; }
std::filesystem::path buildDir() { return CLOVO_BUILD_DIR; }
std::filesystem::path tempDir(const std::string& name) {
    // The process id keeps test processes running side by side apart; a second call with the same
    // name in one process wipes the first folder.
    auto p = std::filesystem::temp_directory_path() /
             ("clovo-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}
} // namespace testpaths
