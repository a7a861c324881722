/*
 * Converts a touch to and from its JSON form and checks such JSON beforehand. checkTouchRecord has
 * to pass before touchRecordFromJson runs, because the conversion reads numbers and looks up the
 * phase without testing them again. Phase names go through one table in both directions, so a name
 * that was written can be read back.
 */
#include "input/TouchRecord.h"

#include <array>
#include <cstdint>
#include <utility>

namespace game {
namespace {

constexpr std::array<std::pair<engine::TouchPhase, const char*>, 5> kPhases{{
    {engine::TouchPhase::Began, "began"},
    {engine::TouchPhase::Moved, "moved"},
    {engine::TouchPhase::Stationary, "stationary"},
    {engine::TouchPhase::Ended, "ended"},
    {engine::TouchPhase::Canceled, "canceled"},
}};

bool isPair(const engine::Json& v) {
  return v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number();
}

bool isInt32(const engine::Json& v) {
  if (!v.is_number_integer()) return false;
  // Large unsigned values are compared as unsigned: 18446744073709551615 read as a signed number
  // would become -1 and pass the range test below.
  if (v.is_number_unsigned()) return v.get<unsigned long long>() <= INT32_MAX;
  const long long x = v.get<long long>();
  return x >= INT32_MIN && x <= INT32_MAX;
}

engine::Vec2 pairOf(const engine::Json& v) { return {v[0].get<float>(), v[1].get<float>()}; }

}  // namespace

const char* touchPhaseName(engine::TouchPhase phase) {
  for (auto& [p, name] : kPhases)
    if (p == phase) return name;
  // A phase outside the table gets a name that touchPhaseFromName does not accept, so such a
  // record would fail the check when read back.
  return "?";
}

std::optional<engine::TouchPhase> touchPhaseFromName(std::string_view name) {
  for (auto& [p, n] : kPhases)
    if (name == n) return p;
  return std::nullopt;
}

std::string checkTouchRecord(const engine::Json& v) {
  using Codec = engine::FieldCodec<engine::Touch>;
  if (!v.is_object()) return Codec::expected;
  for (auto& [key, x] : v.items()) {
    if (key == "fingerId") {
      if (!isInt32(x)) return "\"fingerId\" must be an integer (32-bit)";
    } else if (key == "position" || key == "deltaPosition") {
      if (!isPair(x)) return "\"" + key + "\" must be an array of 2 numbers";
    } else if (key == "phase") {
      // The kind is tested first because get<std::string>() on a value that is not a string
      // throws.
      if (!x.is_string() || !touchPhaseFromName(x.get<std::string>()))
        return "\"phase\" must be one of \"began\", \"moved\", \"stationary\", \"ended\", \"canceled\"";
    } else {
      return "unknown key \"" + key + "\" in " + Codec::expected;
    }
  }
  return "";
}

engine::Touch touchRecordFromJson(const engine::Json& v) {
  engine::Touch t;
  if (v.contains("fingerId")) t.fingerId = static_cast<int>(v["fingerId"].get<long long>());
  if (v.contains("position")) t.position = pairOf(v["position"]);
  if (v.contains("deltaPosition")) t.deltaPosition = pairOf(v["deltaPosition"]);
  if (v.contains("phase")) t.phase = *touchPhaseFromName(v["phase"].get<std::string>());
  return t;
}

engine::Json touchRecordToJson(const engine::Touch& touch) {
  return engine::Json{{"fingerId", touch.fingerId},
                      {"position", engine::Json::array({touch.position.x, touch.position.y})},
                      {"deltaPosition", engine::Json::array({touch.deltaPosition.x, touch.deltaPosition.y})},
                      {"phase", touchPhaseName(touch.phase)}};
}

}  // namespace game
