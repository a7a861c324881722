#include "feedback_dom.h"

#include <emscripten/emscripten.h>
#include <emscripten/em_js.h>

namespace web {

namespace {
EM_JS(void, js_feedback_cue, (const char* name), { CaperFeedback.cue(UTF8ToString(name)); });
EM_JS(void, js_feedback_hints, (int walk, int prank, int walked, int pranked, double x, double y, double w, double h), {
  CaperFeedback.hints(walk != 0, prank != 0, walked != 0, pranked != 0, x, y, w, h);
});
}  // namespace

void FeedbackDom::present(const std::vector<Cue>& cues, const FeedbackWatch::Hints& hints, float cssPerUnit,
                          float screenHeight) {
  for (Cue c : cues) js_feedback_cue(cueName(c));
  bool moved = hints.prankPanel.min != panel_.min || hints.prankPanel.max != panel_.max;
  // walked and pranked only ever turn true; walking while the walk hint waits (in the overview)
  // changes walked alone.
  if (!fresh_ && hints.walk == walk_ && hints.prank == prank_ && hints.walked == walked_ && hints.pranked == pranked_ &&
      !moved)
    return;
  fresh_ = false;
  walk_ = hints.walk;
  prank_ = hints.prank;
  walked_ = hints.walked;
  pranked_ = hints.pranked;
  panel_ = hints.prankPanel;
  // The panel's box in CSS pixels from the page's top-left.
  const engine::Rect& r = hints.prankPanel;
  js_feedback_hints(hints.walk, hints.prank, hints.walked, hints.pranked, r.min.x * cssPerUnit, (screenHeight - r.max.y) * cssPerUnit,
                    (r.max.x - r.min.x) * cssPerUnit, (r.max.y - r.min.y) * cssPerUnit);
}

}  // namespace web
