// The components of given kinds on each object, looked up once and kept while the object lives
// (a component lookup tries a cast on every component of the object, and the 3D view and the
// overlays ask the same questions of every object every frame). Components are only ever added
// to an object, never taken away, so a memo stays right while the object's slot, generation and
// number of components stay the same; a new scene must call forget().
//
// Header-only and free of browser calls, so the native tests check it.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "engine/game_object.h"

namespace web {

// What was found on each object, kept while the object's slot, generation and number of
// components stay the same; `find` works it out again otherwise.
template <class Found>
class ObjectMemo {
 public:
  template <class Find>
  const Found& of(const engine::GameObject& o, Find&& find) {
    const engine::ObjectRef ref = o.ref();
    if (&o.world() != world_) {
      forget();
      world_ = &o.world();
    }
    if (ref.index() >= entries_.size()) entries_.resize(ref.index() + 1);
    Entry& e = entries_[ref.index()];
    if (e.object != &o || e.generation != ref.generation() || e.components != o.components().size()) {
      e.object = &o;
      e.generation = ref.generation();
      e.components = o.components().size();
      e.found = find(o);
    }
    return e.found;
  }
  // Drops every memo (a new scene: its objects reuse the old one's slots).
  void forget() {
    entries_.clear();
    world_ = nullptr;
  }

 private:
  struct Entry {
    const engine::GameObject* object = nullptr;
    std::uint32_t generation = 0;
    std::size_t components = 0;
    Found found{};
  };
  const engine::World* world_ = nullptr;
  std::vector<Entry> entries_;
};

template <class... Kinds>
class ComponentMemo {
 public:
  // The first component of each kind on `o` (null where it has none).
  const std::tuple<Kinds*...>& of(const engine::GameObject& o) {
    return memo_.of(o, [](const engine::GameObject& g) { return std::tuple<Kinds*...>{g.getComponent<Kinds>()...}; });
  }
  void forget() { memo_.forget(); }

 private:
  ObjectMemo<std::tuple<Kinds*...>> memo_;
};

// Every component of one kind on each object, in the object's order, kept the same way.
template <class Kind>
class ComponentListMemo {
 public:
  const std::vector<Kind*>& of(const engine::GameObject& o) {
    return memo_.of(o, [](const engine::GameObject& g) { return g.getComponents<Kind>(); });
  }
  void forget() { memo_.forget(); }

 private:
  ObjectMemo<std::vector<Kind*>> memo_;
};

}  // namespace web
