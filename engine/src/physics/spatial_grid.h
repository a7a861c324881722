// A uniform grid over the ground plane (x, z), hashed into a bucket table that is rebuilt
// in place with a counting sort, so a rebuild allocates nothing once the table has grown.
#pragma once

#include <cstdint>
#include <vector>

#include "physics/shapes.h"

namespace engine::physics::detail {

class SpatialGrid {
 public:
  // Items covering more than maxCellsPerItem cells are kept aside and checked against
  // everything, so a huge collider does not flood the table.
  SpatialGrid(float cellSize, std::int64_t maxCellsPerItem)
      : invCell_(1.0f / cellSize), maxCellsPerItem_(maxCellsPerItem) {}

  // Replaces the contents with items (opaque ids), each with the box boundsOf(item).
  template <class BoundsFn>
  void build(const std::vector<std::uint32_t>& items, BoundsFn boundsOf) {
    large_.clear();
    small_.clear();
    ranges_.clear();
    std::int64_t total = 0;
    for (std::uint32_t item : items) {
      Entry e{boundsOf(item), item, 0, 0};
      Range r = rangeOf(e.box);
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
      if (overlaps(e.box, box)) visit(e.item);
    }
    Range r = rangeOf(box);
    if (r.cells() > static_cast<std::int64_t>(mask_) + 1) {
      for (const Entry& e : small_) {
        if (overlaps(e.box, box)) visit(e.item);
      }
      return;
    }
    r.forEach([&](int x, int z) {
      std::uint32_t b = bucketOf(x, z);
      for (std::uint32_t k = start_[b]; k < start_[b + 1]; ++k) {
        const Entry& e = entries_[k];
        if (overlaps(e.box, box)) visit(e.item);
      }
    });
  }

  // Calls visit(item, itemBox) once for every item whose box overlaps box: an item that
  // shares several cells with box is visited from the cell holding the low corner of the
  // overlap only.
  template <class Visit>
  void queryOnce(const Aabb& box, Visit visit) const {
    for (const Entry& e : large_) {
      if (overlaps(e.box, box)) visit(e.item, e.box);
    }
    Range r = rangeOf(box);
    if (r.cells() > static_cast<std::int64_t>(mask_) + 1) {
      for (const Entry& e : small_) {
        if (overlaps(e.box, box)) visit(e.item, e.box);
      }
      return;
    }
    r.forEach([&](int x, int z) {
      std::uint32_t b = bucketOf(x, z);
      for (std::uint32_t k = start_[b]; k < start_[b + 1]; ++k) {
        const Entry& e = entries_[k];
        if (!((e.x == x) & (e.z == z)) || !overlaps(e.box, box)) continue;
        float lowX = e.box.min.x > box.min.x ? e.box.min.x : box.min.x;
        float lowZ = e.box.min.z > box.min.z ? e.box.min.z : box.min.z;
        if (cellOf(lowX) == x && cellOf(lowZ) == z) visit(e.item, e.box);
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
          if (!((p.x == q.x) & (p.z == q.z) & (p.item != q.item) & overlaps(p.box, q.box))) continue;
          float lowX = p.box.min.x > q.box.min.x ? p.box.min.x : q.box.min.x;
          float lowZ = p.box.min.z > q.box.min.z ? p.box.min.z : q.box.min.z;
          if (cellOf(lowX) == p.x && cellOf(lowZ) == p.z) visit(p.item, q.item);
        }
      }
    }
    for (std::size_t i = 0; i < large_.size(); ++i) {
      const Entry& p = large_[i];
      for (const Entry& q : small_) {
        if (overlaps(p.box, q.box)) visit(p.item, q.item);
      }
      for (std::size_t j = i + 1; j < large_.size(); ++j) {
        if (overlaps(p.box, large_[j].box)) visit(p.item, large_[j].item);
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
  struct Range {
    int x0, x1, z0, z1;
    std::int64_t cells() const {
      return (static_cast<std::int64_t>(x1) - x0 + 1) * (static_cast<std::int64_t>(z1) - z0 + 1);
    }
    template <class F>
    void forEach(F f) const {
      for (int x = x0; x <= x1; ++x)
        for (int z = z0; z <= z1; ++z) f(x, z);
    }
  };

  // Without short-circuits: the comparisons are unpredictable, so branching on each
  // costs more than doing all six.
  static bool overlaps(const Aabb& a, const Aabb& b) {
    return (a.min.x <= b.max.x) & (b.min.x <= a.max.x) & (a.min.z <= b.max.z) & (b.min.z <= a.max.z) &
           (a.min.y <= b.max.y) & (b.min.y <= a.max.y);
  }
  int cellOf(float v) const {
    // Clamped so that far-off or infinite coordinates still give a valid cell.
    float c = v * invCell_;
    if (!(c > -1.0e8f)) c = -1.0e8f;  // also catches NaN
    if (c > 1.0e8f) c = 1.0e8f;
    int i = static_cast<int>(c);
    return i - (c < static_cast<float>(i) ? 1 : 0);  // floor
  }
  Range rangeOf(const Aabb& b) const {
    return {cellOf(b.min.x), cellOf(b.max.x), cellOf(b.min.z), cellOf(b.max.z)};
  }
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

  float invCell_;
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
