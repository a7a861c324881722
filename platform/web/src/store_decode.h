// Decoding the saved progress the page hands over from localStorage, entry by entry, so one
// bad entry (a key with a lone surrogate, a value that is not a 32-bit integer) is set aside
// and every other value loads. Plain C++: it builds natively too, for tests and fuzzing.
//
// The page's text has one line per stored entry, each a JSON array [storage name, raw value]
// as JSON.stringify writes it (a lone surrogate becomes a "\ud800" escape, which no UTF-8
// reader accepts).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace web {

// Settings keys are stored under this prefix; a key that would collide with the page's own
// entries is written with a '~' after it, taken off here.
inline constexpr std::string_view kStorePrefix = "campuscaper.";

struct BadStoredEntry {
  std::size_t line = 0;  // 0-based: the page's entry to set aside
  std::string why;       // for the console, short
};

struct DecodedStore {
  std::map<std::string, int, std::less<>> values;
  std::vector<BadStoredEntry> bad;
};

DecodedStore decodeStoredSettings(std::string_view text);

}  // namespace web
