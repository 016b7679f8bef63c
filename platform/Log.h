#pragma once
// Console diagnostics: one line each, to stderr. Tests can capture them.

#include <functional>
#include <string>

namespace engine {

void log(const std::string& line);
// Replaces the sink (nullptr restores stderr). Tests use it to read what was printed.
void setLogSink(std::function<void(const std::string&)> sink);

} // namespace engine
