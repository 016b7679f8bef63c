// levelcheck: checks level files with the game's own loader and object catalogue.
//
//   levelcheck validate FILES...
//
// One line per problem; exit 0 with a one-line summary when every file passes, 1 when
// any file has a problem, 2 for a wrong command line.
#include "tools/levelcheck/Validate.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr, "usage: levelcheck validate FILES...\n");
    return 2;
}

int validate(const std::vector<std::string>& files) {
    if (files.empty()) return usage();
    std::size_t bad = 0, problems = 0;
    for (const auto& file : files) {
        auto lines = levelcheck::validateFile(file);
        for (const auto& l : lines) std::printf("%s\n", l.c_str());
        problems += lines.size();
        if (!lines.empty()) ++bad;
    }
    if (bad) {
        std::fprintf(stderr, "%zu problem%s in %zu of %zu level file%s\n", problems, problems == 1 ? "" : "s", bad,
                    files.size(), files.size() == 1 ? "" : "s");
        return 1;
    }
    std::printf("%zu level file%s valid\n", files.size(), files.size() == 1 ? "" : "s");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    if (args[0] == "validate") return validate({args.begin() + 1, args.end()});
    return usage();
}
