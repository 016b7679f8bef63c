/*
 * Collects a shell command's stdout through a pipe, and reads whole files in binary mode.
 */
#include "support/Run.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace testpaths {

RunResult run(const std::string& commandLine) {
    RunResult r;
    FILE* p = popen(commandLine.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) r.output += buf;
    int status = pclose(p);
    // A shell killed by a signal has no exit status, so it gives -1, like a failed popen.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace testpaths
