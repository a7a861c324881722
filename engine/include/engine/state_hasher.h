// The byte stream behind the state hash: FNV-1a, 64 bits, over values spelt out the same way on
// every build (little-endian integers, floats by their bits with one NaN for all NaNs, strings
// with their length). JSON values are spelt as their type's number and then their content, and
// a field's codec can feed its value in exactly that spelling without building the JSON.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/math.h"

namespace engine {

class StateHasher {
 public:
  using Json = nlohmann::ordered_json;
  using Kind = Json::value_t;

  void bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint64_t h = hash_;
    for (std::size_t i = 0; i < n; ++i) {
      h ^= p[i];
      h *= 0x100000001b3ull;
    }
    hash_ = h;
  }
  void u8(std::uint8_t v) { bytes(&v, 1); }
  void u64(std::uint64_t v) {
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    bytes(b, 8);
  }
  void f32(float v) { u64(std::isnan(v) ? 0x7fc00000u : bitsOf<std::uint32_t>(v)); }
  void f64(double v) { u64(std::isnan(v) ? 0x7ff8000000000000ull : bitsOf<std::uint64_t>(v)); }
  void text(std::string_view s) {
    u64(s.size());
    bytes(s.data(), s.size());
  }
  void vec3(Vec3 v) {
    f32(v.x);
    f32(v.y);
    f32(v.z);
  }

  // A JSON value's spelling, and the same spelling for plain values that would become one.
  void kind(Kind k) { u8(static_cast<std::uint8_t>(k)); }
  void jsonNull() { kind(Kind::null); }
  void jsonBool(bool v) {
    kind(Kind::boolean);
    u8(v ? 1 : 0);
  }
  void jsonInt(std::int64_t v) {
    kind(Kind::number_integer);
    u64(static_cast<std::uint64_t>(v));
  }
  void jsonFloat(double v) {
    kind(Kind::number_float);
    f64(v);
  }
  void jsonText(std::string_view s) {
    kind(Kind::string);
    text(s);
  }
  // An array or object of n elements; the elements follow (an object's as key, then value).
  void jsonArray(std::size_t n) {
    kind(Kind::array);
    u64(n);
  }
  void jsonObject(std::size_t n) {
    kind(Kind::object);
    u64(n);
  }
  void json(const Json& j) {
    switch (j.type()) {
      case Kind::boolean: jsonBool(j.get<bool>()); break;
      case Kind::number_integer: jsonInt(j.get<std::int64_t>()); break;
      case Kind::number_unsigned:
        kind(Kind::number_unsigned);
        u64(j.get<std::uint64_t>());
        break;
      case Kind::number_float: jsonFloat(j.get<double>()); break;
      case Kind::string: jsonText(j.get_ref<const std::string&>()); break;
      case Kind::array:
        jsonArray(j.size());
        for (const Json& x : j) json(x);
        break;
      case Kind::object:
        jsonObject(j.size());
        for (auto& [k, x] : j.items()) {
          text(k);
          json(x);
        }
        break;
      default: kind(j.type()); break;
    }
  }

  std::uint64_t value() const { return hash_; }

 private:
  // The bits of a number (std::bit_cast is missing from the browser build's library).
  template <class To, class From>
  static To bitsOf(From v) {
    static_assert(sizeof(To) == sizeof(From));
    To out;
    std::memcpy(&out, &v, sizeof out);
    return out;
  }

  std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

}  // namespace engine
