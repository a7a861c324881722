// Maps proxy ids to slots. Every pose update goes through it, so it is a flat table with
// linear probing, kept at most half full; removal shifts later entries back instead of
// leaving tombstones.
#pragma once

#include <cstdint>
#include <vector>

namespace engine::physics::detail {

class IdMap {
 public:
  static constexpr std::uint32_t kMissing = 0xFFFFFFFFu;

  // key 0 is reserved for empty cells.
  std::uint32_t find(std::uint32_t key) const {
    if (cells_.empty()) return kMissing;
    for (std::uint32_t i = home(key);; i = (i + 1) & mask_) {
      const Cell& c = cells_[i];
      if (c.key == key) return c.value;
      if (c.key == 0) return kMissing;
    }
  }

  // key must not be present yet.
  void insert(std::uint32_t key, std::uint32_t value) {
    if (2 * (size_ + 1) > cells_.size()) grow();
    place(key, value);
    ++size_;
  }

  void erase(std::uint32_t key) {
    if (cells_.empty()) return;
    std::uint32_t i = home(key);
    while (cells_[i].key != key) {
      if (cells_[i].key == 0) return;
      i = (i + 1) & mask_;
    }
    // Pull back each later entry of the run that would no longer be found past the gap.
    for (std::uint32_t j = (i + 1) & mask_; cells_[j].key != 0; j = (j + 1) & mask_) {
      std::uint32_t h = home(cells_[j].key);
      bool reachable = i <= j ? (i < h && h <= j) : (i < h || h <= j);
      if (!reachable) {
        cells_[i] = cells_[j];
        i = j;
      }
    }
    cells_[i] = Cell{};
    --size_;
  }

  std::size_t size() const { return size_; }

 private:
  struct Cell {
    std::uint32_t key = 0;
    std::uint32_t value = 0;
  };

  std::uint32_t home(std::uint32_t key) const { return (key * 0x9E3779B1u) >> shift_; }

  void place(std::uint32_t key, std::uint32_t value) {
    std::uint32_t i = home(key);
    while (cells_[i].key != 0) i = (i + 1) & mask_;
    cells_[i] = {key, value};
  }

  void grow() {
    std::vector<Cell> old;
    old.swap(cells_);
    std::size_t capacity = old.empty() ? 16 : 2 * old.size();
    cells_.assign(capacity, Cell{});
    mask_ = static_cast<std::uint32_t>(capacity - 1);
    shift_ = 32;
    for (std::size_t c = capacity; c > 1; c >>= 1) --shift_;
    for (const Cell& c : old) {
      if (c.key != 0) place(c.key, c.value);
    }
  }

  std::vector<Cell> cells_;
  std::size_t size_ = 0;
  std::uint32_t mask_ = 0;
  std::uint32_t shift_ = 32;
};

}  // namespace engine::physics::detail
