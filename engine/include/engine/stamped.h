// A value with a stamp that takes a new value, never given before, whenever the value may have
// changed: a set through its owner's setter (which calls renew), a write as a scene field, a
// copy. A caller that remembers the stamp it saw knows, while the stamp is the same, that the
// value is the one it saw, without comparing the value itself.
#pragma once

#include <cstdint>
#include <string>

#include "engine/registry.h"

namespace engine {

// A stamp nothing has held before (one count for all stamped values).
std::uint64_t newStamp();

template <class V>
struct Stamped {
  V value{};
  std::uint64_t stamp = newStamp();

  Stamped() = default;
  Stamped(const Stamped& o) : value(o.value) {}
  Stamped& operator=(const Stamped& o) {
    value = o.value;
    renew();
    return *this;
  }
  void renew() { stamp = newStamp(); }
};

// A stamped field reads and writes as its value does; every write renews the stamp.
template <class V>
struct FieldCodec<Stamped<V>> {
  using Value = FieldCodec<V>;
  static std::string expectedText() { return codecExpected<Value>(); }
  static std::string check(const Json& v, const SceneRefs& refs) { return Value::check(v, refs); }
  static void apply(Stamped<V>& f, const Json& v, const SceneRefs& refs) {
    Value::apply(f.value, v, refs);
    f.renew();
  }
  static Json read(const Stamped<V>& f) { return Value::read(f.value); }
};

}  // namespace engine
