#pragma once
// Collects the console lines written while it lives (tests of "one clear line" cases).

#include "platform/Log.h"

#include <string>
#include <vector>

namespace testpaths {

struct LogCapture {
    LogCapture() {
        engine::setLogSink([this](const std::string& l) { lines.push_back(l); });
    }
    ~LogCapture() { engine::setLogSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    // Whether some line contains `part`.
    bool has(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
};

} // namespace testpaths
