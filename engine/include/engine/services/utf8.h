// UTF-8 validation for text that leaves the engine (settings keys, event names):
// JSON files and browser storage hold Unicode text, so bytes that are not UTF-8
// could not be written out and read back unchanged.
#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool isValidUtf8(std::string_view text);

// Index of the first byte that starts an ill-formed sequence, or text.size().
std::size_t firstInvalidUtf8(std::string_view text);

}  // namespace engine
