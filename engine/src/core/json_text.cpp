#include "engine/json_text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace engine {

namespace {

// One open array or object on the way to the current place, for messages.
struct Frame {
  bool isArray = false;
  std::size_t index = 0;  // arrays: the element being read
  std::string_view key;   // objects: the last key read (in the text, which outlives the scan)
  bool wantKey = true;    // objects: the next string is a key
};

std::string placeOf(const std::vector<Frame>& frames) {
  std::string s;
  // Deep places show their first levels and how deep they go.
  constexpr std::size_t kShown = 6;
  for (std::size_t i = 0; i < frames.size() && i < kShown; ++i) {
    const Frame& f = frames[i];
    if (f.isArray)
      s += "[" + std::to_string(f.index) + "]";
    else if (!f.key.empty())
      s += (s.empty() ? "" : ".") + shortened(f.key, 40);
  }
  if (frames.size() > kShown) s += "\xE2\x80\xA6 (" + std::to_string(frames.size()) + " levels)";
  return s;
}

bool isNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

}  // namespace

std::string JsonTextProblem::text() const {
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
}

std::pair<std::size_t, std::size_t> lineColumnAt(std::string_view text, std::size_t byte) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return {line, column};
}

std::string shortened(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  std::size_t cut = limit;
  // Step back over UTF-8 continuation bytes so no character is split.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "\xE2\x80\xA6";
}

std::optional<JsonTextProblem> scanJsonText(std::string_view text, int maxDepth) {
  std::vector<Frame> frames;
  auto problemAt = [&](std::size_t byte, std::string what) {
    auto [line, column] = lineColumnAt(text, byte);
    return JsonTextProblem{line, column, std::move(what)};
  };
  // A value (string, number, literal, container) has begun in the innermost container.
  auto valueBegins = [&] {
    if (!frames.empty() && !frames.back().isArray) frames.back().wantKey = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      const std::size_t start = i + 1;
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
      const bool isKey = !frames.empty() && !frames.back().isArray && frames.back().wantKey;
      if (isKey)
        frames.back().key = text.substr(start, std::min(std::min(i, text.size()) - start, std::size_t{64}));
      else
        valueBegins();
    } else if (c == '[' || c == '{') {
      valueBegins();
      if (static_cast<int>(frames.size()) >= maxDepth)
        return problemAt(i, "nested deeper than " + std::to_string(maxDepth) + " levels" +
                                (frames.empty() ? "" : " (at " + placeOf(frames) + ")"));
      frames.push_back(Frame{c == '[', 0, {}, true});
    } else if (c == ']' || c == '}') {
      if (!frames.empty()) frames.pop_back();
    } else if (c == ',') {
      if (!frames.empty()) {
        if (frames.back().isArray)
          ++frames.back().index;
        else
          frames.back().wantKey = true;
      }
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      std::size_t end = i;
      bool exponent = false;
      for (; end < text.size() && isNumberChar(text[end]); ++end) exponent = exponent || text[end] == 'e' || text[end] == 'E';
      // Without an exponent only a number of more than 308 digits can pass a double's limit:
      // the scenes' many short numbers are not converted here.
      constexpr std::size_t kShortestTooLarge = 309;
      if (exponent || end - i >= kShortestTooLarge) {
        const std::string number(text.substr(i, end - i));
        errno = 0;
        const double v = std::strtod(number.c_str(), nullptr);
        if (errno == ERANGE && std::isinf(v))
          return problemAt(i, "the number " + shortened(number, 40) + " is too large for a double" +
                                  (frames.empty() ? "" : " (at " + placeOf(frames) + ")"));
      }
      valueBegins();
      i = end - 1;
    }
  }
  return std::nullopt;
}

namespace {

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Cuts text[at..] into one value without reading it: to its closing quote or bracket (strings
// skipped), or to the next separator for a number or literal. The end, or npos when the text
// ends first. Whether the value is well formed is the parser's to say.
std::size_t valueEnd(std::string_view text, std::size_t at) {
  if (at >= text.size()) return std::string_view::npos;
  const char c = text[at];
  if (c == '"') {
    for (std::size_t i = at + 1; i < text.size(); ++i) {
      if (text[i] == '\\') ++i;
      else if (text[i] == '"') return i + 1;
    }
    return std::string_view::npos;
  }
  if (c == '{' || c == '[') {
    int depth = 0;
    for (std::size_t i = at; i < text.size(); ++i) {
      const char d = text[i];
      if (d == '"') {
        for (++i; i < text.size() && text[i] != '"'; ++i)
          if (text[i] == '\\') ++i;
      } else if (d == '{' || d == '[') {
        ++depth;
      } else if (d == '}' || d == ']') {
        if (--depth == 0) return i + 1;
      }
    }
    return std::string_view::npos;
  }
  std::size_t i = at;
  while (i < text.size() && !isJsonSpace(text[i]) && text[i] != ',' && text[i] != '}' && text[i] != ']') ++i;
  return i > at ? i : std::string_view::npos;
}

std::size_t skipSpace(std::string_view text, std::size_t i) {
  while (i < text.size() && isJsonSpace(text[i])) ++i;
  return i;
}

}  // namespace

std::optional<JsonOutline> outlineJsonObject(std::string_view text) {
  JsonOutline outline;
  std::size_t i = skipSpace(text, 0);
  if (i >= text.size() || text[i] != '{') return std::nullopt;
  i = skipSpace(text, i + 1);
  if (i < text.size() && text[i] == '}') return skipSpace(text, i + 1) == text.size() ? std::optional(outline) : std::nullopt;
  for (;;) {
    // "key" : value
    const std::size_t keyEnd = valueEnd(text, i);
    if (i >= text.size() || text[i] != '"' || keyEnd == std::string_view::npos) return std::nullopt;
    JsonOutline::Member m;
    try {
      const std::string_view key = text.substr(i, keyEnd - i);
      m.key = nlohmann::ordered_json::parse(key.begin(), key.end()).get<std::string>();
    } catch (const nlohmann::ordered_json::exception&) {
      return std::nullopt;
    }
    for (const JsonOutline::Member& other : outline.members)
      if (other.key == m.key) return std::nullopt;  // which one counts is the parser's rule
    i = skipSpace(text, keyEnd);
    if (i >= text.size() || text[i] != ':') return std::nullopt;
    i = skipSpace(text, i + 1);
    m.begin = i;
    m.end = valueEnd(text, i);
    if (m.end == std::string_view::npos) return std::nullopt;
    if (text[i] == '[') {
      // Each element of an array, the same way.
      m.isArray = true;
      std::size_t j = skipSpace(text, i + 1);
      if (j < m.end && text[j] != ']')
        for (;;) {
          const std::size_t e = valueEnd(text, j);
          if (e == std::string_view::npos || e > m.end) return std::nullopt;
          m.elements.push_back({j, e});
          j = skipSpace(text, e);
          if (j < m.end && text[j] == ',') {
            j = skipSpace(text, j + 1);
            continue;
          }
          break;
        }
      if (j + 1 != m.end || text[j] != ']') return std::nullopt;
    }
    outline.members.push_back(std::move(m));
    i = skipSpace(text, outline.members.back().end);
    if (i < text.size() && text[i] == ',') {
      i = skipSpace(text, i + 1);
      continue;
    }
    if (i < text.size() && text[i] == '}' && skipSpace(text, i + 1) == text.size()) return outline;
    return std::nullopt;
  }
}

std::optional<nlohmann::ordered_json> readJsonText(std::string_view text, JsonTextProblem& problem, int maxDepth) {
  if (auto p = scanJsonText(text, maxDepth)) {
    problem = std::move(*p);
    return std::nullopt;
  }
  try {
    return nlohmann::ordered_json::parse(text.begin(), text.end());
  } catch (const nlohmann::ordered_json::parse_error& e) {
    auto [line, column] = lineColumnAt(text, e.byte > 0 ? e.byte - 1 : 0);
    // Drop the library's "[json.exception.parse_error.101] parse error at line 1, column 2: " prefix.
    std::string what = e.what();
    if (auto pos = what.find(": "); pos != std::string::npos) what = what.substr(pos + 2);
    // The library quotes what it read last, which may be a whole huge string.
    problem = {line, column, "malformed JSON: " + shortened(what, 160)};
  } catch (const nlohmann::ordered_json::exception& e) {
    problem = {1, 1, "unreadable JSON: " + shortened(e.what(), 160)};
  }
  return std::nullopt;
}

}  // namespace engine
