// The simulated audio output: nothing is heard, but every voice runs for exactly as long as
// its data would (its length divided by the pitch, times its passes) on engine::Clock, so
// headless runs and tests see sounds end, loop and pause as they would on a device.

#include "platform/AudioBackend.h"
#include "platform/Audio.h"
#include "platform/Clock.h"

#include <array>
#include <cmath>

namespace engine {

namespace {

class SimulatedBackend final : public AudioBackend {
public:
    const char* name() const override { return "simulated"; }

    bool start(int ch, const audio::VoiceSource& src, int loops) override {
        Voice& v = voices_[static_cast<size_t>(ch)];
        v.active = true;
        v.paused = false;
        v.durationMs = src.durationMs;
        v.loops = loops;
        v.baseMs = 0;
        v.baseTime = now();
        return true;
    }
    void stop(int ch) override {
        Voice& v = voices_[static_cast<size_t>(ch)];
        v.active = false;
        v.paused = false;
    }
    void pause(int ch) override {
        Voice& v = voices_[static_cast<size_t>(ch)];
        if (!v.active || v.paused) return;
        rebase(v);
        v.paused = true;
    }
    void resume(int ch) override {
        Voice& v = voices_[static_cast<size_t>(ch)];
        if (!v.active || !v.paused) return;
        v.paused = false;
        v.baseTime = now();
    }
    void setGain(int, double, double) override {}
    void setPitch(int ch, double pitch) override {
        Voice& v = voices_[static_cast<size_t>(ch)];
        rebase(v);
        v.pitch = pitch;
    }
    void setMasterGain(double) override {}

    bool service(int ch) override {
        const Voice& v = voices_[static_cast<size_t>(ch)];
        if (!v.active) return true;
        if (v.loops < 0) return false;
        // A hair of tolerance: the virtual clock adds 1000/60 ms steps in floating point.
        return played(v) >= v.durationMs * (v.loops + 1) - 1e-6;
    }

    double position(int ch) const override {
        const Voice& v = voices_[static_cast<size_t>(ch)];
        if (!v.active || v.durationMs <= 0) return 0;
        double p = played(v);
        if (v.loops >= 0 && p >= v.durationMs * (v.loops + 1)) return v.durationMs;
        return std::fmod(p, v.durationMs);
    }

private:
    struct Voice {
        bool active = false, paused = false;
        double durationMs = 0;
        int loops = 0;
        double pitch = 1;
        double baseMs = 0;   // content time played up to baseTime
        double baseTime = 0; // clock time of the last rebase
    };

    static double now() { return Clock::get().now(); }
    double played(const Voice& v) const {
        return v.baseMs + (v.paused ? 0.0 : (now() - v.baseTime) * v.pitch);
    }
    void rebase(Voice& v) {
        if (v.active) v.baseMs = played(v);
        v.baseTime = now();
    }

    std::array<Voice, Audio::kChannels + 1> voices_{};
};

} // namespace

std::unique_ptr<AudioBackend> makeSimulatedBackend() { return std::make_unique<SimulatedBackend>(); }

} // namespace engine
