// A uniform grid over the ground plane (x, z), hashed into a bucket table that is rebuilt
// in place with a counting sort, so a rebuild allocates nothing once the table has grown.
#pragma once

#include <cstdint>
#include <vector>

#include "physics/grid_cells.h"

namespace engine::physics::detail {

class SpatialGrid {
 public:
  // Items covering more than maxCellsPerItem cells are kept aside and checked against
  // everything, so a huge collider does not flood the table.
  SpatialGrid(float cellSize, std::int64_t maxCellsPerItem)
      : mapper_(cellSize), maxCellsPerItem_(maxCellsPerItem) {}

  // Replaces the contents with items (opaque ids), each with the box boundsOf(item).
  template <class BoundsFn>
  void build(const std::vector<std::uint32_t>& items, BoundsFn boundsOf) {
    large_.clear();
    small_.clear();
    ranges_.clear();
    std::int64_t total = 0;
    for (std::uint32_t item : items) {
      Entry e{boundsOf(item), item, 0, 0};
      Range r = mapper_.rangeOf(e.box);
      if (r.cells() > maxCellsPerItem_) {
        large_.push_back(e);
      } else {
        small_.push_back(e);
        ranges_.push_back(r);
        total += r.cells();
      }
    }
    std::uint32_t buckets = 16;
    while (static_cast<std::int64_t>(buckets) < 2 * total) buckets <<= 1;
    mask_ = buckets - 1;
    // Count per bucket, turn the counts into bucket ends, then fill backwards so each
    // bucket lists its items in build order.
    start_.assign(buckets + 1, 0);
    for (const Range& r : ranges_) {
      r.forEach([&](int x, int z) { ++start_[bucketOf(x, z)]; });
    }
    std::uint32_t sum = 0;
    for (std::uint32_t b = 0; b < buckets; ++b) {
      sum += start_[b];
      start_[b] = sum;
    }
    start_[buckets] = sum;
    entries_.resize(sum);
    for (std::size_t i = small_.size(); i-- > 0;) {
      Entry e = small_[i];
      ranges_[i].forEach([&](int x, int z) {
        e.x = x;
        e.z = z;
        entries_[--start_[bucketOf(x, z)]] = e;
      });
    }
  }

  // Calls visit(item) for every item whose box overlaps box. An item spanning several
  // cells may be visited more than once.
  template <class Visit>
  void query(const Aabb& box, Visit visit) const {
    for (const Entry& e : large_) {
      if (boxesOverlap(e.box, box)) visit(e.item);
    }
    Range r = mapper_.rangeOf(box);
    if (r.cells() > static_cast<std::int64_t>(mask_) + 1) {
      for (const Entry& e : small_) {
        if (boxesOverlap(e.box, box)) visit(e.item);
      }
      return;
    }
    r.forEach([&](int x, int z) {
      std::uint32_t b = bucketOf(x, z);
      for (std::uint32_t k = start_[b]; k < start_[b + 1]; ++k) {
        const Entry& e = entries_[k];
        if (boxesOverlap(e.box, box)) visit(e.item);
      }
    });
  }

  // Calls visit(item, itemBox) once for every item whose box overlaps box: an item that
  // shares several cells with box is visited from the cell holding the low corner of the
  // overlap only.
  template <class Visit>
  void queryOnce(const Aabb& box, Visit visit) const {
    for (const Entry& e : large_) {
      if (boxesOverlap(e.box, box)) visit(e.item, e.box);
    }
    Range r = mapper_.rangeOf(box);
    if (r.cells() > static_cast<std::int64_t>(mask_) + 1) {
      for (const Entry& e : small_) {
        if (boxesOverlap(e.box, box)) visit(e.item, e.box);
      }
      return;
    }
    r.forEach([&](int x, int z) {
      std::uint32_t b = bucketOf(x, z);
      for (std::uint32_t k = start_[b]; k < start_[b + 1]; ++k) {
        const Entry& e = entries_[k];
        if (!((e.x == x) & (e.z == z)) || !boxesOverlap(e.box, box)) continue;
        float lowX = e.box.min.x > box.min.x ? e.box.min.x : box.min.x;
        float lowZ = e.box.min.z > box.min.z ? e.box.min.z : box.min.z;
        if (mapper_.cellOf(lowX) == x && mapper_.cellOf(lowZ) == z) visit(e.item, e.box);
      }
    });
  }

  // Calls visit(item) for every entry of the table, bucket by bucket (so items that
  // are near each other come close together), then for the large items. Items spanning
  // several cells come more than once.
  template <class Visit>
  void forEachEntry(Visit visit) const {
    for (const Entry& e : entries_) visit(e.item);
    for (const Entry& e : large_) visit(e.item);
  }

  // Calls visit(a, b) once for every two items whose boxes overlap. A pair that shares
  // several cells is reported only from the cell holding the low corner of the overlap.
  template <class Visit>
  void forEachOverlappingPair(Visit visit) const {
    const std::uint32_t buckets = mask_ + 1;
    for (std::uint32_t b = 0; b < buckets; ++b) {
      const std::uint32_t end = start_[b + 1];
      for (std::uint32_t i = start_[b]; i + 1 < end; ++i) {
        const Entry& p = entries_[i];
        for (std::uint32_t j = i + 1; j < end; ++j) {
          const Entry& q = entries_[j];
          // Same cell (buckets also hold other cells), different items, overlapping.
          if (!((p.x == q.x) & (p.z == q.z) & (p.item != q.item) & boxesOverlap(p.box, q.box))) continue;
          float lowX = p.box.min.x > q.box.min.x ? p.box.min.x : q.box.min.x;
          float lowZ = p.box.min.z > q.box.min.z ? p.box.min.z : q.box.min.z;
          if (mapper_.cellOf(lowX) == p.x && mapper_.cellOf(lowZ) == p.z) visit(p.item, q.item);
        }
      }
    }
    for (std::size_t i = 0; i < large_.size(); ++i) {
      const Entry& p = large_[i];
      for (const Entry& q : small_) {
        if (boxesOverlap(p.box, q.box)) visit(p.item, q.item);
      }
      for (std::size_t j = i + 1; j < large_.size(); ++j) {
        if (boxesOverlap(p.box, large_[j].box)) visit(p.item, large_[j].item);
      }
    }
  }

 private:
  // Entries carry their boxes so that queries reject most items without touching the
  // caller's data, and their cell so that a bucket's cells can be told apart.
  struct Entry {
    Aabb box;
    std::uint32_t item;
    int x, z;
  };
  using Range = CellRange;

  std::uint32_t bucketOf(int x, int z) const {
    // Mixed well enough that neighbouring cells rarely share a bucket.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x9E3779B1u + static_cast<std::uint32_t>(z);
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h & mask_;
  }

  CellMapper mapper_;
  std::int64_t maxCellsPerItem_;
  std::uint32_t mask_ = 0;
  std::vector<std::uint32_t> start_ = std::vector<std::uint32_t>(mask_ + 2, 0);  // bucket b holds
                                                                              // entries_[start_[b], start_[b + 1])
  std::vector<Entry> entries_;
  std::vector<Entry> small_;          // items in the table, in build order
  std::vector<Entry> large_;
  std::vector<Range> ranges_;         // cell range of each item of small_
};

}  // namespace engine::physics::detail
