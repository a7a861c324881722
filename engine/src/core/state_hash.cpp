/*
 * Reduces a world's state to 64-bit hashes, either one for the whole or one per named part. Both
 * forms go through walkState, so they cover the same parts in the same order, and that order
 * affects the whole hash. When two whole hashes differ, comparing the part lists shows where the
 * states diverge.
 */
#include "engine/state_hash.h"

#include "engine/registry.h"
#include "engine/state_hasher.h"
#include "engine/world.h"

namespace engine {
namespace {

using Hasher = StateHasher;

// Walks the state in its fixed order, calling part(name, feed) for each part: name() spells
// the part's name (only called when wanted), feed(Hasher&) hashes its content.
template <class Part>
void walkState(const World& world, Part&& part) {
  // Keeps part names apart when objects share a name; the index itself is not hashed.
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
      // A component without class info still counts through its type name and enabled flag above.
      if (!info) continue;
      for (const FieldInfo& f : info->fields)
        part([&] { return prefix() + c->typeName() + "." + f.name; },
             [&](Hasher& h) {
               h.text(f.name);
               hashField(f, *c, h);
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
             // Widening through a signed type keeps negative values well defined: -1 is fed as 64
             // one bits.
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
    // A fresh hasher for each part keeps a difference in one from changing the hashes after it.
    Hasher h;
    feed(h);
    out.push_back({name(), h.value()});
  });
  return out;
}

std::string hashText(std::uint64_t hash) {
  static const char digits[] = "0123456789abcdef";
  std::string s(16, '0');
  // Fills from the right, lowest four bits first, so 0x2f gives fourteen zeros and then "2f".
  for (int i = 15; i >= 0; --i, hash >>= 4) s[static_cast<std::size_t>(i)] = digits[hash & 15];
  return s;
}

}  // namespace engine
