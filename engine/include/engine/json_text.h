// Reading JSON text from outside (scene files, scenario files, settings files) with bounds:
// nesting is limited well below what the stack holds, a number too large for a double is
// refused with its place, and no library exception escapes. Every reader of outside JSON goes
// through here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// A text that is one JSON object, cut at its top level without reading it: each member's key
// and the place of its value, and for a value that is an array, the place of each element. A
// big file can then be read a piece at a time (nlohmann::ordered_json::parse of each place).
// Only the cuts are found here: a piece that is not well formed fails when it is read.
struct JsonOutline {
  struct Member {
    std::string key;
    std::size_t begin = 0, end = 0;  // the value: text[begin, end)
    bool isArray = false;
    std::vector<std::pair<std::size_t, std::size_t>> elements;  // of an array, each [begin, end)
  };
  std::vector<Member> members;  // in the text's order
};
// Nullopt for anything but a plain object with distinct keys and nothing after it: such text is
// read whole, so the parser names the problem.
std::optional<JsonOutline> outlineJsonObject(std::string_view text);

// Line and column (1-based) of a byte offset in text.
std::pair<std::size_t, std::size_t> lineColumnAt(std::string_view text, std::size_t byte);

// At most `limit` bytes of `text` (cut at a UTF-8 boundary), with "…" when something was cut:
// for messages that quote outside input.
std::string shortened(std::string_view text, std::size_t limit = 60);

}  // namespace engine
