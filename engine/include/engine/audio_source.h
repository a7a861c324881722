// A sound the host plays. play() counts up playCount(), which the host watches to start the
// clip; isPlaying() stays true until stop(), or until the host reports that a clip that does
// not loop has ended.
#pragma once

#include <cstdint>
#include <string>

#include "engine/component.h"
#include "engine/registry.h"

namespace engine {

class AudioSource : public Component {
  CAPER_COMPONENT(AudioSource)
  std::string clip;  // a name the host resolves
  float volume = 1;  // 0..1; the host limits it to that range
  bool loop = false;

  AudioSource() = default;
  // A copy (of a template) keeps the settings but is silent and has played nothing.
  AudioSource(const AudioSource& other)
      : Component(other), clip(other.clip), volume(other.volume), loop(other.loop) {}

  // Starts the clip from its beginning, also when it is already playing.
  void play();
  void stop();
  bool isPlaying() const { return playing_; }
  std::uint64_t playCount() const { return playCount_; }
  // Called by the host when a clip that does not loop has played to its end.
  void ended() { playing_ = false; }

 private:
  bool playing_ = false;
  std::uint64_t playCount_ = 0;
};

}  // namespace engine
