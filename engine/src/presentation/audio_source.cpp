/*
 * Keeps the play state of an audio component as a flag and a counter; these methods produce no
 * sound themselves.
 */
#include "engine/audio_source.h"

namespace engine {

void AudioSource::describe(ClassBuilder<AudioSource>& c) {
  c.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("loop", &AudioSource::loop)
      .operation("Play", &AudioSource::play)
      .operation("Stop", &AudioSource::stop);
}
CAPER_REGISTER_COMPONENT(AudioSource)

void AudioSource::play() {
  playing_ = true;
  // A restart while already playing changes only this count.
  ++playCount_;
}

void AudioSource::stop() { playing_ = false; }

}  // namespace engine
