#pragma once
// Shared by the fuzz targets: console lines go nowhere (counted instead), and a broken
// property stops the run with a message, which libFuzzer reports as a crash with the input.

#include "platform/Log.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

inline int& logLines() {
    static int n = 0;
    return n;
}

inline void quietLog() {
    engine::setLogSink([](const std::string&) { ++logLines(); });
}

[[noreturn]] inline void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "fuzz property broken: %s %s\n", what, detail.c_str());
    std::abort();
}

#define FUZZ_CHECK(cond, ...)                                                                   \
    do {                                                                                        \
        if (!(cond)) ::fuzz::fail(#cond __VA_OPT__(, ) __VA_ARGS__);                            \
    } while (0)

inline std::string_view text(const unsigned char* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace fuzz
