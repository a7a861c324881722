// What the owner of each physics proxy is, by proxy id. Ids only grow and are never reused,
// so the table is paged: a lookup is two loads, and a page whose entries have all gone is
// freed, so a long game of objects coming and going keeps only the pages in use.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

template <class T>
class ProxyTable {
 public:
  T* find(std::uint32_t id) const {
    const std::size_t page = id >> kPageBits;
    if (page >= pages_.size() || !pages_[page]) return nullptr;
    return pages_[page]->at[id & kPageMask];
  }

  // Replaces what id held, if anything.
  void insert(std::uint32_t id, T* value) {
    const std::size_t page = id >> kPageBits;
    if (page >= pages_.size()) pages_.resize(page + 1);
    if (!pages_[page]) pages_[page] = std::make_unique<Page>();
    T*& slot = pages_[page]->at[id & kPageMask];
    if (!slot) ++pages_[page]->used;
    slot = value;
  }

  void erase(std::uint32_t id) {
    const std::size_t page = id >> kPageBits;
    if (page >= pages_.size() || !pages_[page]) return;
    T*& slot = pages_[page]->at[id & kPageMask];
    if (!slot) return;
    slot = nullptr;
    if (--pages_[page]->used == 0) pages_[page].reset();
  }

 private:
  static constexpr unsigned kPageBits = 9;
  static constexpr std::uint32_t kPageMask = (1u << kPageBits) - 1;
  struct Page {
    std::array<T*, std::size_t{1} << kPageBits> at{};
    std::uint32_t used = 0;
  };
  std::vector<std::unique_ptr<Page>> pages_;
};

}  // namespace engine
