// Reading JSON text from outside (scene files, scenario files, settings files) with bounds:
// nesting is limited well below what the stack holds, a number too large for a double is
// refused with its place, and no library exception escapes. Every reader of outside JSON goes
// through here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Scenes nest about 6 deep; anything past this is not a file of ours.
constexpr int kJsonMaxDepth = 64;

// What is wrong with a JSON text and where (1-based line and column).
struct JsonTextProblem {
  std::size_t line = 0, column = 0;
  std::string what;
  // "line 3, column 7: what"
  std::string text() const;
};

// Checks the nesting depth and the range of every number without building anything. Lenient
// about everything else: malformed text is the parser's to report.
std::optional<JsonTextProblem> scanJsonText(std::string_view text, int maxDepth = kJsonMaxDepth);

// Scans, then parses. On any problem returns nullopt and fills `problem`; never throws.
std::optional<nlohmann::ordered_json> readJsonText(std::string_view text, JsonTextProblem& problem,
                                                   int maxDepth = kJsonMaxDepth);

// Line and column (1-based) of a byte offset in text.
std::pair<std::size_t, std::size_t> lineColumnAt(std::string_view text, std::size_t byte);

// At most `limit` bytes of `text` (cut at a UTF-8 boundary), with "…" when something was cut:
// for messages that quote outside input.
std::string shortened(std::string_view text, std::size_t limit = 60);

}  // namespace engine
