#include "engine/state_hash.h"

#include <cmath>
#include <cstring>

#include "engine/registry.h"
#include "engine/world.h"

namespace engine {
namespace {

// The bits of a float (std::bit_cast is missing from the browser build's library).
template <class To, class From>
To bitsOf(From v) {
  static_assert(sizeof(To) == sizeof(From));
  To out;
  std::memcpy(&out, &v, sizeof out);
  return out;
}

// FNV-1a, 64 bits, over a byte stream that spells every value out the same way on every build:
// little-endian integers, floats by their bits (one NaN for all NaNs), strings with their length.
class Hasher {
 public:
  void bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      hash_ ^= p[i];
      hash_ *= 0x100000001b3ull;
    }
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
  void json(const Json& j) {
    u8(static_cast<std::uint8_t>(j.type()));
    switch (j.type()) {
      case Json::value_t::boolean: u8(j.get<bool>() ? 1 : 0); break;
      case Json::value_t::number_integer: u64(static_cast<std::uint64_t>(j.get<std::int64_t>())); break;
      case Json::value_t::number_unsigned: u64(j.get<std::uint64_t>()); break;
      case Json::value_t::number_float: f64(j.get<double>()); break;
      case Json::value_t::string: text(j.get_ref<const std::string&>()); break;
      case Json::value_t::array:
        u64(j.size());
        for (const Json& x : j) json(x);
        break;
      case Json::value_t::object:
        u64(j.size());
        for (auto& [k, x] : j.items()) {
          text(k);
          json(x);
        }
        break;
      default: break;
    }
  }
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

// Walks the state in its fixed order, calling part(name, feed) for each part: name() spells
// the part's name (only called when wanted), feed(Hasher&) hashes its content.
template <class Part>
void walkState(const World& world, Part&& part) {
  std::size_t index = 0;
  for (ObjectRef ref : world.objects()) {
    const GameObject& o = *ref.get();
    auto prefix = [&] { return "object " + std::to_string(index) + " " + o.name() + ": "; };
    part([&] { return prefix() + "pose"; },
         [&](Hasher& h) {
           h.text(o.name());
           h.u8(o.activeSelf() ? 1 : 0);
           h.vec3(o.localPosition());
           const Quat q = o.localRotation();
           h.f32(q.w);
           h.f32(q.x);
           h.f32(q.y);
           h.f32(q.z);
           h.vec3(o.localScale());
         });
    for (const auto& c : o.components()) {
      const ClassInfo* info = Registry::instance().of(*c);
      part([&] { return prefix() + c->typeName() + " enabled"; },
           [&](Hasher& h) {
             h.text(c->typeName());
             h.u8(c->enabled() ? 1 : 0);
           });
      if (!info) continue;
      for (const FieldInfo& f : info->fields)
        part([&] { return prefix() + c->typeName() + "." + f.name; },
             [&](Hasher& h) {
               h.text(f.name);
               h.json(f.read(*c));
             });
    }
    ++index;
  }
  const Services& services = world.services();
  if (services.store)
    for (const auto& entry : services.store->all())
      part([&] { return "store: " + entry.first; },
           [&](Hasher& h) {
             h.text(entry.first);
             h.u64(static_cast<std::uint64_t>(static_cast<std::int64_t>(entry.second)));
           });
  if (services.random)
    part([] { return std::string("random"); },
         [&](Hasher& h) {
           for (std::uint32_t w : services.random->state()) h.u64(w);
         });
  part([] { return std::string("clock"); },
       [&](Hasher& h) {
         h.f64(world.time());
         h.u64(world.frameCount());
       });
}

}  // namespace

std::uint64_t stateHash(const World& world) {
  Hasher h;
  walkState(world, [&](auto&&, auto&& feed) {
    h.u8(0xA5);  // part separator: parts cannot run into each other
    feed(h);
  });
  return h.value();
}

std::vector<StatePart> stateParts(const World& world) {
  std::vector<StatePart> out;
  walkState(world, [&](auto&& name, auto&& feed) {
    Hasher h;
    feed(h);
    out.push_back({name(), h.value()});
  });
  return out;
}

std::string hashText(std::uint64_t hash) {
  static const char digits[] = "0123456789abcdef";
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) s[static_cast<std::size_t>(i)] = digits[hash & 15];
  return s;
}

}  // namespace engine
