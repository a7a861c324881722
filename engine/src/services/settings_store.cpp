/*
 * Keeps integer settings in memory under UTF-8 string keys. Entries sit in a vector in order of
 * insertion, and an open-addressing table maps a key's hash to the entry's index plus one, so that
 * zero marks a free slot. A write checks the key, looks it up, then overwrites the entry or
 * appends a new one; reads use the same lookup.
 */
#include "engine/services/settings_store.h"

#include <algorithm>
#include <stdexcept>

#include "engine/services/utf8.h"

namespace engine {

void checkSettingsKey(std::string_view key) {
  const std::size_t bad = firstInvalidUtf8(key);
  if (bad != key.size()) {
    throw std::invalid_argument("settings key is not valid UTF-8 (ill-formed byte at offset " +
                                std::to_string(bad) + " of " + std::to_string(key.size()) + ")");
  }
}

std::uint64_t SettingsStore::newChangeStamp() {
  // The counter is static, so stores share it and stamps from two stores differ; the first is 1.
  static std::uint64_t last = 0;
  return ++last;
}

namespace {

// The length and the first, middle and last letters, mixed by one multiplication whose top
// half serves as the hash (keys such as "LockedZone2" to "LockedZone13" differ at the end).
std::size_t keyHash(std::string_view key) {
  std::uint64_t h = key.size();
  if (!key.empty()) {
    h |= static_cast<std::uint64_t>(static_cast<unsigned char>(key.back())) << 8;
    h |= static_cast<std::uint64_t>(static_cast<unsigned char>(key.front())) << 16;
    h |= static_cast<std::uint64_t>(static_cast<unsigned char>(key[key.size() / 2])) << 24;
  }
  return static_cast<std::size_t>((h * 0x9e3779b97f4a7c15ull) >> 32);
}

}  // namespace

MemorySettingsStore::MemorySettingsStore(std::map<std::string, int, std::less<>> initial) {
  for (const auto& entry : initial) checkSettingsKey(entry.first);
  // insert does not look for duplicates; the map cannot hold any. The write count and the stamp
  // stay untouched here.
  for (const auto& entry : initial) insert(entry.first, entry.second);
}

std::size_t MemorySettingsStore::find(std::string_view key) const {
  if (slots_.empty()) return entries_.size();
  const std::size_t mask = slots_.size() - 1;
  // Ends only at a match or a free slot, so the table must never fill up. The mask works as a wrap
  // because the table size is a power of two.
  for (std::size_t i = keyHash(key) & mask;; i = (i + 1) & mask) {
    const std::uint32_t slot = slots_[i];
    if (slot == 0) return entries_.size();
    if (entries_[slot - 1].key == key) return slot - 1;
  }
}

void MemorySettingsStore::place(std::size_t entry) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = keyHash(entries_[entry].key) & mask;
  while (slots_[i] != 0) i = (i + 1) & mask;
  slots_[i] = static_cast<std::uint32_t>(entry + 1);
}

void MemorySettingsStore::insert(std::string_view key, int value) {
  entries_.push_back({std::string(key), value});
  // At most half full, so that a miss ends soon.
  if (entries_.size() * 2 > slots_.size()) {
    // A new size changes the mask and with it the slots, so all entries are placed again. The
    // ninth entry takes the table from 16 to 32 slots, as 9 * 2 > 16.
    slots_.assign(std::max<std::size_t>(16, slots_.size() * 2), 0);
    for (std::size_t i = 0; i < entries_.size(); ++i) place(i);
  } else {
    place(entries_.size() - 1);
  }
}

int MemorySettingsStore::getInt(std::string_view key) const {
  const std::size_t i = find(key);
  // A missing key reads like a stored 0; hasKey tells them apart.
  return i < entries_.size() ? entries_[i].value : 0;
}

void MemorySettingsStore::setInt(std::string_view key, int value) {
  checkSettingsKey(key);
  if (const std::size_t i = find(key); i < entries_.size()) {
    entries_[i].value = value;
  } else {
    insert(key, value);
  }
  ++writes_;
  stamp_ = newChangeStamp();
}

bool MemorySettingsStore::hasKey(std::string_view key) const { return find(key) < entries_.size(); }

std::map<std::string, int, std::less<>> MemorySettingsStore::all() const {
  std::map<std::string, int, std::less<>> out;
  for (const Entry& e : entries_) out.emplace(e.key, e.value);
  return out;
}

}  // namespace engine
