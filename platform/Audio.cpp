// Interim: the service's lifecycle only; playback lands in the next commit.
#include "platform/Audio.h"

namespace engine {

struct Audio::Impl {};

Audio::Audio() : impl_(std::make_unique<Impl>()) {}
Audio::~Audio() = default;

Audio& Audio::get() {
    static Audio a;
    return a;
}

bool Audio::init(bool headless) { return init(headless ? Backend::Simulated : Backend::OpenAL); }
bool Audio::init(Backend preferred) {
    if (backendKind_ == Backend::None) backendKind_ = preferred == Backend::None ? Backend::Simulated : Backend::Simulated;
    return true;
}
void Audio::shutdown() { backendKind_ = Backend::None; }
void Audio::update() {}

} // namespace engine
