/*
 * Runs game work in forked children and brings the results back through pipes. For a batch of
 * plans, each child plays its share and writes fixed-size records, while the parent polls the
 * pipes, puts each record at its plan's index and then reaps the children. Single tasks use the
 * same fork and pipe but answer with a text, which for a level's timing is JSON. Memory changed in
 * a child is lost when it exits, so whatever the parent needs must go through the pipe.
 */
#include "tools/levelcheck/Workers.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>

namespace levelcheck {

namespace {

// A plan's record on the pipe.
struct Record {
    // The record crosses the pipe as raw bytes, which works because both ends are the same program
    // after a fork; its fields must stay plain values without pointers.
    std::uint32_t index;
    Outcome outcome;
};

// A write may take only part of the data or be interrupted by a signal, so it is repeated until
// everything is out; false means the pipe failed.
bool writeAll(int fd, const void* data, std::size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w, n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Each worker its own save folder.
RunSetup forWorker(RunSetup s, int k) {
    // Called in the child, so getpid gives the child's own id and the folder differs between
    // workers and between runs.
    s.documentsDir = (std::filesystem::temp_directory_path() /
                      ("levelcheck-" + std::to_string(getpid()) + "-" + std::to_string(k)))
                         .string();
    return s;
}

void removeFolder(const std::string& dir) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace

// Equal outcomes give false both ways, as a sort needs. A three-bell win with score 100 goes
// before a two-bell win with 900.
bool better(const Outcome& a, const Outcome& b) {
    if (a.threeBells() != b.threeBells()) return a.threeBells();
    if (a.won() != b.won()) return a.won();
    if (a.won()) return a.score > b.score;
    if (a.cowbells != b.cowbells) return a.cowbells > b.cowbells;
    return a.closestToGoal < b.closestToGoal;
}

std::vector<Outcome> playAll(const LevelId& level, const LevelTiming& timing, const std::vector<Plan>& plans,
                             const RunSetup& setup, int jobs, const std::function<void(std::size_t)>& progress) {
    // A plan whose record never arrives keeps the default outcome, a loss with no bells.
    std::vector<Outcome> out(plans.size());
    if (plans.empty()) return out;
    jobs = std::max(1, std::min<int>(jobs, static_cast<int>(plans.size())));
    // Text still buffered at the fork would be copied into the children and could be printed
    // twice.
    std::fflush(stdout);
    std::fflush(stderr);
    struct Child {
        pid_t pid;
        int fd;
    };
    std::vector<Child> children;
    for (int k = 0; k < jobs; ++k) {
        int fds[2];
        if (pipe(fds) != 0) break;
        pid_t pid = fork();
        if (pid == 0) {
            ::close(fds[0]);
            RunSetup mine = forWorker(setup, k);
            Runner runner;
            std::vector<std::size_t> mineToPlay;
            // Plans are dealt out in strides: with 10 plans and 4 jobs, worker 1 plays 1, 5 and 9.
            for (std::size_t i = static_cast<std::size_t>(k); i < plans.size(); i += static_cast<std::size_t>(jobs))
                mineToPlay.push_back(i);
            const int out = fds[1];
            runner.playForked(level, timing, plans, mineToPlay, mine, [out](std::size_t i, const Attempt& a) {
                // The values follow the field order of Outcome, so the two must change together.
                Record r{static_cast<std::uint32_t>(i),
                         {a.won() ? 1 : 0, a.cowbells, a.score, a.levelTimeMs, a.closestToGoal}};
                writeAll(out, &r, sizeof r);
            });
            removeFolder(mine.documentsDir);
            ::close(fds[1]);
            // This skips the exit handlers and stdio buffers inherited from the parent. No
            // destructors run either, hence the folder is removed by hand above.
            _exit(0);
        }
        ::close(fds[1]);
        if (pid < 0) {
            ::close(fds[0]);
            break;
        }
        // The parent has closed its copy of the write end, so the child's exit shows as end of
        // file and later children do not inherit it.
        children.push_back({pid, fds[0]});
    }
    std::size_t done = 0;
    auto lastShown = std::chrono::steady_clock::now();
    // Bytes of a record cut by the read size wait here. With a 40-byte record, a 4096-byte read
    // holds 102 of them and 16 bytes of the next.
    std::vector<std::string> partial(children.size());
    std::size_t open = children.size();
    while (open > 0) {
        std::vector<pollfd> pfds;
        std::vector<std::size_t> which;
        for (std::size_t c = 0; c < children.size(); ++c)
            if (children[c].fd >= 0) pfds.push_back({children[c].fd, POLLIN, 0}), which.push_back(c);
        // The timeout keeps the progress call going while no worker has anything to send.
        if (poll(pfds.data(), pfds.size(), 500) < 0 && errno != EINTR) break;
        for (std::size_t p = 0; p < pfds.size(); ++p) {
            if (!(pfds[p].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            std::size_t c = which[p];
            char buf[4096];
            ssize_t n = ::read(children[c].fd, buf, sizeof buf);
            if (n <= 0) {
                ::close(children[c].fd);
                children[c].fd = -1;
                --open;
                continue;
            }
            partial[c].append(buf, static_cast<std::size_t>(n));
            while (partial[c].size() >= sizeof(Record)) {
                Record r;
                // Copied out because the bytes in the string need not be aligned for a Record.
                std::memcpy(&r, partial[c].data(), sizeof r);
                partial[c].erase(0, sizeof r);
                if (r.index < out.size()) out[r.index] = r.outcome;
                ++done;
            }
        }
        auto now = std::chrono::steady_clock::now();
        if (progress && now - lastShown > std::chrono::milliseconds(500)) {
            progress(done);
            lastShown = now;
        }
    }
    for (auto& c : children) waitpid(c.pid, nullptr, 0);
    if (progress) progress(done);
    return out;
}

std::string inWorker(const std::function<std::string()>& fn) {
    std::fflush(stdout);
    std::fflush(stderr);
    int fds[2];
    if (pipe(fds) != 0) return "";
    pid_t pid = fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string text = fn();
        writeAll(fds[1], text.data(), text.size());
        ::close(fds[1]);
        _exit(0);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return "";
    }
    std::string text;
    char buf[4096];
    // Read to the end before waiting: a child with more text than the pipe holds would block in
    // write, and waitpid would never return.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Text from a child that crashed part way is dropped.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
    return text;
}

std::optional<LevelTiming> probeLevel(const LevelId& level, const RunSetup& setup, std::string& error) {
    std::string text = inWorker([&] {
        RunSetup mine = forWorker(setup, 99);
        Runner runner;
        std::string err;
        auto t = runner.probe(level, mine, err);
        removeFolder(mine.documentsDir);
        nlohmann::json j;
        if (!t) {
            j["error"] = err;
        } else {
            j = {{"tutorial", t->tutorial}, {"darkMatter", t->darkMatter}, {"firstLaunchFrame", t->firstLaunchFrame},
                 {"cowX", t->cowX},         {"cowY", t->cowY},             {"goalX", t->goalX},
                 {"goalY", t->goalY},       {"width", t->width},           {"height", t->height}};
        }
        return j.dump();
    });
    // The child answers with a JSON object in both cases, so an empty text means that the worker
    // failed or did not start.
    if (text.empty()) {
        error = "the level run crashed";
        return std::nullopt;
    }
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "the level run answered nothing readable";
        return std::nullopt;
    }
    if (j.contains("error")) {
        error = j["error"].get<std::string>();
        return std::nullopt;
    }
    LevelTiming t;
    t.tutorial = j["tutorial"];
    t.darkMatter = j["darkMatter"];
    t.firstLaunchFrame = j["firstLaunchFrame"];
    t.cowX = j["cowX"], t.cowY = j["cowY"], t.goalX = j["goalX"], t.goalY = j["goalY"];
    t.width = j["width"], t.height = j["height"];
    return t;
}

} // namespace levelcheck
