/*
 * Turns the page's stored lines into a map of integer settings plus a list of rejected lines.
 * decodeStoredSettings() cuts the text at newlines, and decodeLine() returns an empty reason for a
 * good line or says what is wrong, so one failure never stops the rest.
 */
#include "store_decode.h"

#include <charconv>
#include <cstdint>

#include "engine/json_text.h"
#include "engine/services/utf8.h"

namespace web {

namespace {

// The stored text as a 32-bit integer: an optional minus and 1 to 10 digits, nothing else.
bool parseInt32(std::string_view text, int& out) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  // Ten digits always fit in a long long, so the range test decides: "2147483648" parses here and
  // is then refused.
  long long v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

// What is wrong with one line, or empty; fills key and value when nothing is.
std::string decodeLine(std::string_view line, std::string& key, int& value) {
  engine::JsonTextProblem problem;
  auto entry = engine::readJsonText(line, problem, 4);
  if (!entry) return "unreadable (" + problem.what + ")";
  // The types are checked first because get_ref below needs real strings.
  if (!entry->is_array() || entry->size() != 2 || !(*entry)[0].is_string() || !(*entry)[1].is_string())
    return "not a [name, value] pair";
  const std::string& name = (*entry)[0].get_ref<const std::string&>();
  if (name.compare(0, kStorePrefix.size(), kStorePrefix) != 0) return "not a settings name";
  key = name.substr(kStorePrefix.size());
  // Only one '~' comes off, so a key stored as "~~a" loads as "~a".
  if (!key.empty() && key.front() == '~') key.erase(0, 1);
  if (engine::firstInvalidUtf8(key) != key.size()) return "its key is not valid text";
  const std::string& raw = (*entry)[1].get_ref<const std::string&>();
  if (!parseInt32(raw, value)) return "holds " + engine::shortened(nlohmann::json(raw).dump(), 40) + ", not a 32-bit integer";
  return {};
}

}  // namespace

DecodedStore decodeStoredSettings(std::string_view text) {
  DecodedStore out;
  std::size_t index = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    std::string key;
    int value = 0;
    std::string why = decodeLine(line, key, value);
    // If two lines decode to the same key, the later value wins.
    if (why.empty())
      out.values[key] = value;
    else
      out.bad.push_back({index, std::move(why)});
    // Good and bad lines both count, so a bad third line is reported as 2.
    ++index;
  }
  return out;
}

}  // namespace web
