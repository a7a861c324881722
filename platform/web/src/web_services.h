// The browser's services for the engine: the settings store on localStorage, the event queue,
// the debug log on the console.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "engine/services/settings_store.h"

namespace web {

// Integers by key under "campuscaper.<key>" in localStorage. Every setInt writes through at
// once (one setItem), so closing the tab cannot lose progress. Stored entries that do not
// decode (a value that is not a 32-bit integer, a key that is not valid text) are moved aside
// to "campuscaper.corrupt.<key>" at load and read as 0, with a console warning; every other
// value loads. A write the browser refuses (storage full or blocked) is kept in memory,
// reported on the console and once on the page, and tried again each second and at flush.
class WebSettingsStore final : public engine::SettingsStore {
 public:
  WebSettingsStore();
  int getInt(std::string_view key) const override;
  void setInt(std::string_view key, int value) override;
  bool hasKey(std::string_view key) const override;
  std::map<std::string, int, std::less<>> all() const override;
  void tick(double nowSeconds) override;
  void flush() override;

  // Reads localStorage again (after a load error, or for a fresh page state).
  void reload();
  std::size_t unsavedCount() const { return unsaved_.size(); }

 private:
  bool write(const std::string& key, int value);
  void showProblem();
  std::map<std::string, int, std::less<>> values_;
  std::set<std::string, std::less<>> unsaved_;
  double lastRetry_ = 0;
  bool pageWarned_ = false;
};

// One analytics/attribution record line: appended to the bounded localStorage queue
// "campuscaper.events" (the last 500 lines) and written to console.debug.
void queueEventLine(const std::string& line);
// A debug log line to console.log.
void consoleLog(const std::string& line);
void consoleWarn(const std::string& line);
void consoleError(const std::string& line);

}  // namespace web
