// Scene-file form of a touch record, so components can list the last touch they read in their
// field table:
//   {"fingerId": 0, "position": [x, y], "deltaPosition": [dx, dy], "phase": "moved"}
// Every key is optional when a scene sets one (absent keys keep the default touch's values);
// an unknown key or a value of the wrong kind is an error naming the key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/input.h"
#include "engine/registry.h"

namespace game {

// The phase's name in scene files: "began", "moved", "stationary", "ended" or "canceled".
const char* touchPhaseName(engine::TouchPhase phase);
std::optional<engine::TouchPhase> touchPhaseFromName(std::string_view name);

// What is wrong with `v` as a touch record, or "" when it fits.
std::string checkTouchRecord(const engine::Json& v);
// Applies a value that passed checkTouchRecord.
engine::Touch touchRecordFromJson(const engine::Json& v);
engine::Json touchRecordToJson(const engine::Touch& touch);

}  // namespace game

template <>
struct engine::FieldCodec<engine::Touch> {
  static constexpr const char* expected =
      "a touch record {\"fingerId\": int, \"position\": [x, y], \"deltaPosition\": [x, y], \"phase\": name}";
  static std::string check(const Json& v, const SceneRefs&) { return game::checkTouchRecord(v); }
  static void apply(Touch& f, const Json& v, const SceneRefs&) { f = game::touchRecordFromJson(v); }
  static Json read(const Touch& f) { return game::touchRecordToJson(f); }
};
