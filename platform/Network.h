#pragma once
// Reachability test: can a TCP connection to host:port be opened?

#include <string>

namespace engine {

// Resolves the host and tries a TCP connection to each of its addresses in turn, then
// closes it at once. Answers true as soon as one connection opens; false when the name
// does not resolve, every address refuses, or timeoutMs has passed. The whole call,
// name resolution included, returns within about timeoutMs: the lookup runs on a helper
// thread that is abandoned (and finishes on its own) when it takes too long, and the
// connects are non-blocking with poll(). Call it from the main thread; it blocks that long
// at most.
bool testConnection(const std::string& host, int port, int timeoutMs = 3000);

} // namespace engine
