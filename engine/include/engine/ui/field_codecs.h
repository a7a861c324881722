// Value types used by the UI, animation and look components, with their scene-file codecs:
// colours written "#rrggbb", fractions limited to 0..1, enums written as lower-case names,
// and name-to-value maps of booleans and integers (animation parameters).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/registry.h"

namespace engine {

// An opaque RGB colour. Scene files and hosts write it "#rrggbb".
struct Color {
  std::uint8_t r = 255, g = 255, b = 255;

  constexpr bool operator==(const Color&) const = default;
  // "#rrggbb" with hex digits of either case; nullopt for anything else.
  static std::optional<Color> parse(std::string_view text);
  // "#rrggbb" in lower case.
  std::string hex() const;
  static constexpr Color white() { return {255, 255, 255}; }
};

template <>
struct FieldCodec<Color> {
  static constexpr const char* expected = "a colour \"#rrggbb\"";
  static std::string check(const Json& v, const SceneRefs&) {
    return v.is_string() && Color::parse(v.get<std::string>()) ? "" : expected;
  }
  static void apply(Color& f, const Json& v, const SceneRefs&) { f = *Color::parse(v.get<std::string>()); }
  static Json read(const Color& f) { return f.hex(); }
  static void hash(const Color& f, StateHasher& h) { h.jsonText(f.hex()); }
};

// A single-precision number kept within 0..1: every write, from code or from a scene file,
// stores the value limited to that range.
class UnitFloat {
 public:
  constexpr UnitFloat() = default;
  // Throws std::invalid_argument for NaN, which has no place in the range.
  explicit UnitFloat(float v) { set(v); }
  void set(float v);
  constexpr float get() const { return value_; }

 private:
  float value_ = 0;
};

template <>
struct FieldCodec<UnitFloat> {
  static constexpr const char* expected = "a number (kept within 0..1)";
  static std::string check(const Json& v, const SceneRefs&) { return detail::isFloatNumber(v) ? "" : expected; }
  static void apply(UnitFloat& f, const Json& v, const SceneRefs&) { f.set(v.get<float>()); }
  static Json read(const UnitFloat& f) { return f.get(); }
  static void hash(const UnitFloat& f, StateHasher& h) { h.jsonFloat(f.get()); }
};

// Enums written by name in scene files. Specialise EnumNames<E> with a static array
// `table` of {value, "name"} pairs to give an enum its codec.
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumNames<E>::table; };

template <NamedEnum E>
const char* enumName(E value) {
  for (auto& [v, name] : EnumNames<E>::table)
    if (v == value) return name;
  return "?";
}

template <NamedEnum E>
std::optional<E> enumFromName(std::string_view name) {
  for (auto& [v, n] : EnumNames<E>::table)
    if (name == n) return v;
  return std::nullopt;
}

namespace detail {
// "one of \"a\", \"b\"" for an enum's names, built at compile time so that it is ready
// whenever a component registers (constant initialisation has no order to get wrong).
template <NamedEnum E>
struct EnumExpected {
  static constexpr std::size_t length = [] {
    std::size_t n = 6;  // "one of"
    for (auto& entry : EnumNames<E>::table) n += 4 + std::char_traits<char>::length(entry.second);
    return n;  // one ", " too many counted, which leaves room for the terminator
  }();
  static constexpr std::array<char, length> text = [] {
    std::array<char, length> out{};
    std::size_t at = 0;
    auto put = [&](const char* p) {
      while (*p) out[at++] = *p++;
    };
    put("one of");
    bool first = true;
    for (auto& entry : EnumNames<E>::table) {
      put(first ? " \"" : ", \"");
      put(entry.second);
      put("\"");
      first = false;
    }
    return out;
  }();
};
}  // namespace detail

template <class E>
struct FieldCodec<E, std::enable_if_t<NamedEnum<E>>> {
  static constexpr const char* expected = detail::EnumExpected<E>::text.data();
  static std::string check(const Json& v, const SceneRefs&) {
    return v.is_string() && enumFromName<E>(v.get<std::string>()) ? "" : expected;
  }
  static void apply(E& f, const Json& v, const SceneRefs&) { f = *enumFromName<E>(v.get<std::string>()); }
  static Json read(const E& f) { return enumName(f); }
  static void hash(const E& f, StateHasher& h) { h.jsonText(enumName(f)); }
};

// Name-to-value maps, as in {"isRun": false, "isWalk": true}; looked up by a name's view.
template <>
struct FieldCodec<std::map<std::string, bool, std::less<>>> {
  static constexpr const char* expected = "an object of booleans";
  static std::string check(const Json& v, const SceneRefs&) {
    if (!v.is_object()) return expected;
    for (auto& [k, x] : v.items())
      if (!x.is_boolean()) return std::string(expected) + " (\"" + k + "\" is not one)";
    return "";
  }
  static void apply(std::map<std::string, bool, std::less<>>& f, const Json& v, const SceneRefs&) {
    f.clear();
    for (auto& [k, x] : v.items()) f[k] = x.get<bool>();
  }
  static Json read(const std::map<std::string, bool, std::less<>>& f) {
    Json j = Json::object();
    for (auto& [k, x] : f) j[k] = x;
    return j;
  }
  static void hash(const std::map<std::string, bool, std::less<>>& f, StateHasher& h) {
    h.jsonObject(f.size());
    for (auto& [k, x] : f) {
      h.text(k);
      h.jsonBool(x);
    }
  }
};

template <>
struct FieldCodec<std::map<std::string, int, std::less<>>> {
  static constexpr const char* expected = "an object of integers (32-bit)";
  static std::string check(const Json& v, const SceneRefs& refs) {
    if (!v.is_object()) return expected;
    for (auto& [k, x] : v.items())
      if (!FieldCodec<int>::check(x, refs).empty()) return std::string(expected) + " (\"" + k + "\" is not one)";
    return "";
  }
  static void apply(std::map<std::string, int, std::less<>>& f, const Json& v, const SceneRefs&) {
    f.clear();
    for (auto& [k, x] : v.items()) f[k] = static_cast<int>(x.get<long long>());
  }
  static Json read(const std::map<std::string, int, std::less<>>& f) {
    Json j = Json::object();
    for (auto& [k, x] : f) j[k] = x;
    return j;
  }
  static void hash(const std::map<std::string, int, std::less<>>& f, StateHasher& h) {
    h.jsonObject(f.size());
    for (auto& [k, x] : f) {
      h.text(k);
      h.jsonInt(x);
    }
  }
};

}  // namespace engine
