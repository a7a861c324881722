// Analytics and attribution: the two reporting services the game sends events to.
// EventRecorder implements both by turning each call into a JSON record, kept in
// memory and handed as one line of JSON to an optional sink (the queue a real
// transport would drain, or a file natively).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

enum class ProgressionStatus { Start, Complete };

// "Start" or "Complete".
std::string_view toString(ProgressionStatus status);

class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void initialize() = 0;
  virtual void progressionEvent(ProgressionStatus status, std::string_view name) = 0;
};

class Attribution {
 public:
  virtual ~Attribution() = default;
  virtual void trackEvent(std::string_view name, const std::map<std::string, std::string>& params) = 0;
};

// Record forms:
//   {"service":"analytics","init":true}
//   {"service":"analytics","status":"Start"|"Complete","name":"..."}
//   {"service":"attribution","name":"af_level","params":{"af_level":"2"}}
// Lines list "service" first, then the fields in the order above. Names and
// parameters must be UTF-8; anything else throws std::invalid_argument before
// anything is recorded.
class EventRecorder final : public Analytics, public Attribution {
 public:
  using Sink = std::function<void(const std::string& jsonLine)>;

  void initialize() override;
  void progressionEvent(ProgressionStatus status, std::string_view name) override;
  void trackEvent(std::string_view name, const std::map<std::string, std::string>& params) override;

  // Each later record is passed to `sink` after it is stored. An empty sink detaches.
  void setSink(Sink sink);
  // Every record since construction or the last clear().
  const std::vector<nlohmann::json>& records() const { return records_; }
  void clear() { records_.clear(); }
  // Forgets all but the latest `n` records (long sessions keep memory flat).
  void keepLast(std::size_t n) {
    if (records_.size() > n) records_.erase(records_.begin(), records_.end() - static_cast<std::ptrdiff_t>(n));
  }

 private:
  void emit(const nlohmann::ordered_json& record);

  std::vector<nlohmann::json> records_;
  Sink sink_;
};

}  // namespace engine
