#include "engine/services/settings_store.h"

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

MemorySettingsStore::MemorySettingsStore(std::map<std::string, int, std::less<>> initial)
    : values_(std::move(initial)) {
  for (const auto& entry : values_) checkSettingsKey(entry.first);
}

int MemorySettingsStore::getInt(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

void MemorySettingsStore::setInt(std::string_view key, int value) {
  checkSettingsKey(key);
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), value);
  } else {
    it->second = value;
  }
  ++writes_;
}

bool MemorySettingsStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::map<std::string, int, std::less<>> MemorySettingsStore::all() const { return values_; }

}  // namespace engine
