/*
 * Turns analytics and attribution calls into JSON records, which are stored in call order and
 * passed as text to a sink if one is set. Names and parameters are checked as UTF-8 before a
 * record is built, so bad text throws and leaves nothing recorded.
 */
#include "engine/services/events.h"

#include <stdexcept>

#include "engine/services/utf8.h"

namespace engine {
namespace {

void checkText(std::string_view what, std::string_view text) {
  const std::size_t bad = firstInvalidUtf8(text);
  // An offset equal to the size means no bad byte was found.
  if (bad != text.size()) {
    throw std::invalid_argument(std::string(what) + " is not valid UTF-8 (ill-formed byte at offset " +
                                std::to_string(bad) + ")");
  }
}

}  // namespace

std::string_view toString(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start: return "Start";
    case ProgressionStatus::Complete: return "Complete";
  }
  throw std::invalid_argument("unknown ProgressionStatus " + std::to_string(static_cast<int>(status)));
}

void EventRecorder::initialize() {
  nlohmann::ordered_json record;
  record["service"] = "analytics";
  record["init"] = true;
  emit(record);
}

void EventRecorder::progressionEvent(ProgressionStatus status, std::string_view name) {
  checkText("analytics progression name", name);
  nlohmann::ordered_json record;
  record["service"] = "analytics";
  record["status"] = toString(status);
  record["name"] = name;
  emit(record);
}

void EventRecorder::trackEvent(std::string_view name, const std::map<std::string, std::string>& params) {
  checkText("attribution event name", name);
  for (const auto& [key, value] : params) {
    // The key is checked first because the message for its value quotes it.
    checkText("attribution parameter name", key);
    checkText("attribution parameter \"" + key + "\"", value);
  }
  nlohmann::ordered_json record;
  record["service"] = "attribution";
  record["name"] = name;
  // Created up front so that an empty map is written as {} instead of leaving the key out.
  record["params"] = nlohmann::ordered_json::object();
  for (const auto& [key, value] : params) record["params"][key] = value;
  emit(record);
}

void EventRecorder::setSink(Sink sink) { sink_ = std::move(sink); }

void EventRecorder::emit(const nlohmann::ordered_json& record) {
  // Stored before the sink runs, so a sink that throws does not lose the record.
  records_.emplace_back(record);
  if (sink_) sink_(record.dump());
}

}  // namespace engine
