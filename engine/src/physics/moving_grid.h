// A uniform grid over the ground plane (x, z) that keeps its items from step to step: an item
// is put in when its box changes and taken out when it leaves, so a step's cost follows the
// items that changed rather than all of them.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "physics/grid_cells.h"

namespace engine::physics::detail {

class MovingGrid {
 public:
  // Items covering more than maxCellsPerItem cells are kept aside and checked against every
  // query, so a huge collider does not flood the cells.
  MovingGrid(float cellSize, std::int64_t maxCellsPerItem)
      : mapper_(cellSize), maxCellsPerItem_(maxCellsPerItem) {}

  // Puts item (a small whole number, such as a slot) in with box, or moves it there.
  void put(std::uint32_t item, const Aabb& box) {
    const Range range = mapper_.rangeOf(box);
    // Still over the same cells (the usual move within a step or two): only its box changes.
    // Queries do not depend on the order of items within a cell.
    if (item < placed_.size()) {
      Placed& kept = placed_[item];
      if (kept.present && kept.range.x0 == range.x0 && kept.range.x1 == range.x1 && kept.range.z0 == range.z0 &&
          kept.range.z1 == range.z1) {
        kept.box = box;
        return;
      }
    }
    take(item);
    if (item >= placed_.size()) placed_.resize(item + 1);
    Placed& p = placed_[item];
    p.box = box;
    p.range = range;
    p.present = true;
    p.large = p.range.cells() > maxCellsPerItem_;
    if (p.large) {
      large_.push_back(item);
    } else {
      p.range.forEach([&](int x, int z) { cells_[key(x, z)].push_back(item); });
    }
    ++count_;
  }

  // Takes item out, if it is in.
  void take(std::uint32_t item) {
    if (item >= placed_.size() || !placed_[item].present) return;
    Placed& p = placed_[item];
    auto drop = [item](std::vector<std::uint32_t>& v) {
      for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i] == item) {
          v[i] = v.back();
          v.pop_back();
          return;
        }
    };
    if (p.large) {
      drop(large_);
    } else {
      p.range.forEach([&](int x, int z) {
        auto it = cells_.find(key(x, z));
        if (it != cells_.end()) drop(it->second);
      });
    }
    p.present = false;
    --count_;
  }

  void clear() {
    cells_.clear();
    large_.clear();
    placed_.clear();
    count_ = 0;
  }

  // Calls visit(item) once for every item whose box overlaps box: an item that shares several
  // cells with box is visited from the cell at the low corner of the shared cells only.
  template <class Visit>
  void queryOnce(const Aabb& box, Visit visit) const {
    for (std::uint32_t item : large_)
      if (boxesOverlap(placed_[item].box, box)) visit(item);
    const Range r = mapper_.rangeOf(box);
    if (r.cells() > static_cast<std::int64_t>(cells_.size())) {
      // A box wider than the filled cells: every item is looked at once.
      for (std::uint32_t item = 0; item < placed_.size(); ++item) {
        const Placed& p = placed_[item];
        if (p.present && !p.large && boxesOverlap(p.box, box)) visit(item);
      }
      return;
    }
    r.forEach([&](int x, int z) {
      auto it = cells_.find(key(x, z));
      if (it == cells_.end()) return;
      for (std::uint32_t item : it->second) {
        const Placed& p = placed_[item];
        const int lowX = p.range.x0 > r.x0 ? p.range.x0 : r.x0;
        const int lowZ = p.range.z0 > r.z0 ? p.range.z0 : r.z0;
        if (lowX == x && lowZ == z && boxesOverlap(p.box, box)) visit(item);
      }
    });
  }

  std::size_t size() const { return count_; }

 private:
  using Range = CellRange;
  struct Placed {
    Aabb box;
    Range range;
    bool present = false;
    bool large = false;
  };

  static std::uint64_t key(int x, int z) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(z);
  }

  CellMapper mapper_;
  std::int64_t maxCellsPerItem_;
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells_;
  std::vector<std::uint32_t> large_;
  std::vector<Placed> placed_;  // by item
  std::size_t count_ = 0;
};

}  // namespace engine::physics::detail
