/*
 * Tests whether a TCP connection opens, within one time limit for everything. The name is looked
 * up on a detached thread, because getaddrinfo has no timeout of its own, and the addresses found
 * are then tried in turn with non-blocking connects. All waits use the same steady-clock deadline,
 * so time spent on the lookup is taken from the connects.
 */
#include "platform/Network.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

struct AddrInfoDeleter {
    void operator()(addrinfo* a) const {
        if (a) freeaddrinfo(a);
    }
};
using AddrList = std::unique_ptr<addrinfo, AddrInfoDeleter>;

// A lookup shared between the caller and the helper thread; whoever leaves last frees it.
struct Lookup {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    AddrList result;
};

AddrList resolve(const std::string& host, int port, Clock::time_point deadline) {
    addrinfo hints{};
    // IPv4 and IPv6 are both welcome; asking for stream sockets keeps other socket types out of
    // the list.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    const std::string service = std::to_string(port);

    // Numeric addresses need no lookup.
    {
        addrinfo numeric = hints;
        numeric.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
        addrinfo* res = nullptr;
        if (getaddrinfo(host.c_str(), service.c_str(), &numeric, &res) == 0) return AddrList(res);
    }

    auto lookup = std::make_shared<Lookup>();
    // Captures copies, since resolve() may return before the thread is done. A late result stays
    // in the shared Lookup and is freed with it.
    std::thread([lookup, host, service, hints] {
        addrinfo* res = nullptr;
        if (getaddrinfo(host.c_str(), service.c_str(), &hints, &res) != 0) res = nullptr;
        std::lock_guard<std::mutex> lock(lookup->m);
        lookup->result.reset(res);
        lookup->done = true;
        lookup->cv.notify_all();
    }).detach();

    std::unique_lock<std::mutex> lock(lookup->m);
    // The predicate covers a lookup finished before the wait began, and spurious wake-ups. A null
    // list makes testConnection() answer false.
    if (!lookup->cv.wait_until(lock, deadline, [&] { return lookup->done; })) return nullptr;
    return std::move(lookup->result);
}

// One non-blocking connect, bounded by the deadline.
bool connectOne(const addrinfo& a, Clock::time_point deadline) {
    int fd = ::socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
    if (fd < 0) return false;
    bool ok = false;
    int rc = ::connect(fd, a.ai_addr, a.ai_addrlen);
    if (rc == 0) {
        ok = true;
    } else if (errno == EINPROGRESS) {
        for (;;) {
            // Worked out anew on each round, so a poll() interrupted by a signal does not start
            // its full wait again.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) break;
            pollfd p{fd, POLLOUT, 0};
            int n = ::poll(&p, 1, static_cast<int>(left));
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                int err = 0;
                socklen_t len = sizeof err;
                // poll() also reports a refused connect as ready; SO_ERROR tells the two apart, 0
                // meaning connected.
                ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
            }
            break;
        }
    }
    ::close(fd);
    return ok;
}

} // namespace

bool testConnection(const std::string& host, int port, int timeoutMs) {
    if (host.empty() || port <= 0 || port > 65535 || timeoutMs <= 0) return false;
    // With 3000 ms, a lookup that takes 1200 leaves 1800 for all the connects together.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    AddrList addrs = resolve(host, port, deadline);
    for (const addrinfo* a = addrs.get(); a; a = a->ai_next) {
        if (Clock::now() >= deadline) return false;
        if (connectOne(*a, deadline)) return true;
    }
    return false;
}

} // namespace engine
