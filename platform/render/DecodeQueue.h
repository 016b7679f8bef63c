#pragma once
// Images decoded on worker threads. The texture cache hands in a decode as soon as it
// knows an image is about to be shown (every image a frame shows for the first time,
// before the first of them is uploaded; a font's pages while a scene is built) and takes
// the result when it uploads the texture, on the main thread: decoding (PNG inflate,
// format conversion, the pixel analysis) runs in parallel, while SDL's renderer is only
// ever called from the main thread.
//
// take() never waits idle while there is work: a job not started yet runs on the caller,
// and while the wanted job runs on a worker the caller runs other waiting jobs (newest
// first, the workers take the oldest). With no workers every job runs in take().
//
// A result nobody takes (the scene left, the image was never shown) stays until
// expire() finds it older than the given number of frames; a job still waiting then is
// dropped, one already running finishes and its result is thrown away. clear() drops
// everything the same way. The destructor waits only for the jobs that are running.

#include "platform/render/SdlOwners.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace engine::render {

// What a decode gives the main thread: the surface to upload (a mask already turned into
// coverage), and what the analysis learnt. No surface: the file could not be decoded
// (error says why).
struct DecodedImage {
    SurfaceOwner surface; // as decoded
    SurfaceOwner argb;    // an ARGB8888 copy, when the atlas or the cell analysis needs one
    bool opaque = false;
    std::optional<std::vector<std::array<float, 4>>> cells; // the visible cells, when worth cutting
    std::string error;
};

class DecodeQueue {
public:
    using Job = std::function<DecodedImage()>;

    // Worker threads for this many cores of the process (the main thread is one of them).
    static int workersForThisMachine();

    explicit DecodeQueue(int workers);
    ~DecodeQueue();
    DecodeQueue(const DecodeQueue&) = delete;
    DecodeQueue& operator=(const DecodeQueue&) = delete;

    // Hands in a job under a key, marked with the current frame (for expire). False (and
    // the job is not run) when the key is already waiting, running or done.
    bool submit(const std::string& key, Job job, std::uint64_t frame = 0);
    bool has(const std::string& key) const;
    // The result of the key's job, which then leaves the queue; nullopt when the key was
    // never handed in (or was dropped).
    std::optional<DecodedImage> take(const std::string& key);
    // Drops what was handed in before frame - frames and not taken.
    void expire(std::uint64_t frame, std::uint64_t frames);
    void clear();

    int workers() const { return int(threads_.size()); }
    std::size_t size() const; // keys waiting, running or done

private:
    enum class State { Waiting, Running, Done };
    struct Entry {
        State state = State::Waiting;
        Job job;
        std::optional<DecodedImage> result;
        std::uint64_t frame = 0;
    };
    using Entries = std::unordered_map<std::string, std::shared_ptr<Entry>>;

    void work();
    // Runs the entry's job with the lock released; the entry is Running on entry.
    void run(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Entry>& e);
    void dropIf(const std::function<bool(const Entry&)>& which);

    mutable std::mutex mutex_;
    std::condition_variable wake_; // workers: a job is waiting, or stop
    std::condition_variable done_; // takers: a job finished
    Entries entries_;
    std::deque<std::weak_ptr<Entry>> waiting_; // oldest first; dropped entries expire
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

} // namespace engine::render
