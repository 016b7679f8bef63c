#pragma once
#include <filesystem>
#include <string>

// Where tests find their fixtures and where they write what they produce.
namespace testpaths {
std::filesystem::path fixtures();          // tests/fixtures in the source tree
std::filesystem::path screenshots();       // build/screenshots, created on demand
std::filesystem::path resources();         // build/resources (the generated game data)
std::filesystem::path sourceDir();         // the repository root
std::filesystem::path buildDir();          // the build folder
std::filesystem::path tempDir(const std::string& name); // a fresh, empty folder under the system temp
} // namespace testpaths
