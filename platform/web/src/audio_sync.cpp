#include "audio_sync.h"

#include <emscripten/emscripten.h>
#include <emscripten/em_js.h>

#include <algorithm>
#include <cmath>

namespace web {

namespace {

EM_JS(void, js_audio_play, (int voice, const char* clip, double volume, int loop, double playNumber), {
  CaperAudio.play(voice, UTF8ToString(clip), volume, loop != 0, playNumber);
});
EM_JS(void, js_audio_stop, (int voice), { CaperAudio.stop(voice); });
EM_JS(void, js_audio_stop_all, (), { CaperAudio.stopAll(); });

}  // namespace

void AudioSync::sync(const std::vector<engine::ObjectRef>& objects) {
  for (auto& [key, v] : voices_) v.seen = false;
  // Every source of the live objects in scene order, as World::findComponents gives them.
  for (engine::ObjectRef ref : objects)
    if (const engine::GameObject* o = ref.get())
      for (engine::AudioSource* s : sources_.of(*o)) syncSource(*s);
  // Sources destroyed since the last frame fall silent.
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (!it->second.seen) {
      if (it->second.playing) js_audio_stop(it->second.id);
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
}

void AudioSync::syncSource(engine::AudioSource& s) {
  Voice& v = voices_[keyOf(s)];
  v.seen = true;
  if (v.id == 0) {
    // A source met for the first time sounds only if it is playing now (started this frame,
    // or a loop started when the scene began).
    v.id = nextId_++;
    v.source = engine::CompRef<engine::AudioSource>::of(&s);
    v.playCount = s.isPlaying() && s.playCount() > 0 ? s.playCount() - 1 : s.playCount();
    v.playing = false;
  }
  if (s.playCount() > v.playCount) {
    v.playCount = s.playCount();
    float volume = std::isfinite(s.volume) ? std::clamp(s.volume, 0.0f, 1.0f) : 1.0f;
    js_audio_play(v.id, s.clip.c_str(), volume, s.loop, static_cast<double>(v.playCount));
    v.playing = true;
  } else if (v.playing && !s.isPlaying()) {
    js_audio_stop(v.id);
    v.playing = false;
  }
}

void AudioSync::clear() {
  voices_.clear();
  sources_.forget();
  js_audio_stop_all();
}

void AudioSync::ended(int voice, double playNumber) {
  for (auto& [key, v] : voices_) {
    if (v.id != voice) continue;
    // Only the play that ended: a replay since then keeps the source playing.
    if (static_cast<double>(v.playCount) != playNumber) return;
    v.playing = false;
    if (engine::AudioSource* s = v.source.get()) s->ended();
    return;
  }
}

}  // namespace web
