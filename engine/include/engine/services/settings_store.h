// The persistent settings store: 32-bit integers by text key, 0 when absent.
// Hosts supply a backend (a file natively, browser storage on the web); the
// in-memory store serves tests and tools.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The value stored under `key`, or 0 when the key was never written.
  virtual int getInt(std::string_view key) const = 0;
  // Stores `value` under `key`, replacing any earlier value. Keys are UTF-8 text;
  // a key that is not valid UTF-8 throws std::invalid_argument.
  virtual void setInt(std::string_view key, int value) = 0;
  virtual bool hasKey(std::string_view key) const = 0;
  virtual std::map<std::string, int, std::less<>> all() const = 0;
  // Called by the host once per frame with its own monotonic clock in seconds.
  virtual void tick(double nowSeconds) { (void)nowSeconds; }
  // Writes pending changes out now (scene end, exit).
  virtual void flush() {}
  // A stamp that takes a new value, never given before by any store, whenever a stored value
  // may have changed; nothing when the backend keeps none. A reader that polls keys on every
  // frame skips its reads while the stamp stands still.
  virtual std::optional<std::uint64_t> changeStamp() const { return std::nullopt; }

 protected:
  // A stamp no store has given before.
  static std::uint64_t newChangeStamp();
};

// Throws std::invalid_argument naming the offending byte when `key` is not UTF-8.
void checkSettingsKey(std::string_view key);

class MemorySettingsStore final : public SettingsStore {
 public:
  MemorySettingsStore() = default;
  // Starts with `initial` (checked like setInt), e.g. saved progress for a test.
  explicit MemorySettingsStore(std::map<std::string, int, std::less<>> initial);

  int getInt(std::string_view key) const override;
  void setInt(std::string_view key, int value) override;
  bool hasKey(std::string_view key) const override;
  std::map<std::string, int, std::less<>> all() const override;
  std::optional<std::uint64_t> changeStamp() const override { return stamp_; }

  // Number of setInt calls since construction, including ones that stored the
  // value already held: lets tests see that a write happened.
  int writeCount() const { return writes_; }

 private:
  // The game reads a few keys on every frame: entries in a small open-addressed table, found
  // by a hash of the key's length and three of its letters (the sorted view is built by all()).
  struct Entry {
    std::string key;
    int value = 0;
  };
  // The index of the entry under `key`, or entries_.size() when there is none.
  std::size_t find(std::string_view key) const;
  void insert(std::string_view key, int value);
  void place(std::size_t entry);

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> slots_;  // entry index + 1; 0 is empty; a power of two long
  int writes_ = 0;
  std::uint64_t stamp_ = newChangeStamp();
};

}  // namespace engine
