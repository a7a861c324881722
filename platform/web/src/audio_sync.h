// Plays the scene's AudioSources through WebAudio: a source whose playCount rises starts its
// clip, stop() stops it, and a clip that does not loop reports its end back to the source.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "component_memo.h"
#include "engine/audio_source.h"
#include "engine/handle.h"
#include "engine/world.h"

namespace web {

class AudioSync {
 public:
  // objects: the frame's live objects in scene order (World::objects()).
  void sync(const std::vector<engine::ObjectRef>& objects);
  // Stops every sound (a new scene).
  void clear();
  // The page reports that play number `playNumber` of voice `voice` has ended.
  void ended(int voice, double playNumber);

 private:
  struct Voice {
    int id = 0;
    engine::CompRef<engine::AudioSource> source;
    std::uint64_t playCount = 0;
    bool playing = false;
    bool seen = false;
  };
  void syncSource(engine::AudioSource& s);
  static std::uint64_t keyOf(engine::AudioSource& s) {
    engine::ObjectRef r = s.objectRef();
    return (static_cast<std::uint64_t>(r.index()) << 40) ^ (static_cast<std::uint64_t>(r.generation()) << 8) ^ s.slot();
  }
  std::unordered_map<std::uint64_t, Voice> voices_;
  ComponentListMemo<engine::AudioSource> sources_;  // each object's sources, looked up once
  int nextId_ = 1;
};

}  // namespace web
