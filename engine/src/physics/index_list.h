// A growable list of 32-bit indices for the step's per-item lists (slots, pair indices).
//
// The step appends to these lists millions of times in a long run; a library vector's append
// is not inlined at every call site, so each one costs a call. Here an append is a compare, a
// store and an increment, and only growing the storage is a call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace engine::physics::detail {

class IndexList {
 public:
  IndexList() = default;
  IndexList(IndexList&&) noexcept = default;
  IndexList& operator=(IndexList&&) noexcept = default;
  IndexList(const IndexList&) = delete;
  IndexList& operator=(const IndexList&) = delete;

  [[gnu::always_inline]] void push_back(std::uint32_t v) {
    if (size_ == capacity_) grow(size_ + 1);
    data_[size_++] = v;
  }
  // Appends n values.
  void append(const std::uint32_t* from, std::size_t n) {
    if (n == 0) return;
    if (size_ + n > capacity_) grow(size_ + n);
    std::memcpy(data_.get() + size_, from, n * sizeof(std::uint32_t));
    size_ += n;
  }
  void clear() { size_ = 0; }
  // Keeps the first n values (n <= size()).
  void truncate(std::size_t n) { size_ = n; }
  // Room for n values without growing; the values themselves are left as they are.
  void reserve(std::size_t n) {
    if (n > capacity_) grow(n);
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::uint32_t* data() { return data_.get(); }
  const std::uint32_t* data() const { return data_.get(); }
  std::uint32_t* begin() { return data_.get(); }
  std::uint32_t* end() { return data_.get() + size_; }
  const std::uint32_t* begin() const { return data_.get(); }
  const std::uint32_t* end() const { return data_.get() + size_; }
  std::uint32_t& operator[](std::size_t i) { return data_[i]; }
  std::uint32_t operator[](std::size_t i) const { return data_[i]; }

  // Removes the values for which drop(value) holds, keeping the others in order.
  template <typename Drop>
  void eraseIf(Drop drop) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < size_; ++i)
      if (!drop(data_[i])) data_[out++] = data_[i];
    size_ = out;
  }

 private:
  // Out of line: the rare path.
  [[gnu::noinline]] void grow(std::size_t atLeast) {
    std::size_t capacity = capacity_ < 16 ? 16 : 2 * capacity_;
    if (capacity < atLeast) capacity = atLeast;
    std::unique_ptr<std::uint32_t[]> bigger(new std::uint32_t[capacity]);
    if (size_ != 0) std::memcpy(bigger.get(), data_.get(), size_ * sizeof(std::uint32_t));
    data_ = std::move(bigger);
    capacity_ = capacity;
  }

  std::unique_ptr<std::uint32_t[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace engine::physics::detail
