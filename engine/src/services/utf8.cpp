/*
 * Walks a byte string as UTF-8 and finds the start of the first ill-formed sequence; a result
 * equal to the text's size means that all of it is valid, as it is for empty text.
 */
#include "engine/services/utf8.h"

#include <cstdint>

namespace engine {

std::size_t firstInvalidUtf8(std::string_view text) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    // Allowed range of the second byte; later bytes are always 0x80..0xBF.
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) lo = 0xA0;       // overlong
      else if (lead == 0xED) hi = 0x9F;  // UTF-16 surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) lo = 0x90;       // overlong
      else if (lead == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
      // A stray continuation byte, 0xC0, 0xC1 or a byte above 0xF4 cannot start a sequence.
      return i;
    }
    // A sequence cut off by the end is bad from its lead byte; this check also keeps the reads
    // below in bounds.
    if (n - i < length) return i;
    const auto second = static_cast<std::uint8_t>(text[i + 1]);
    if (second < lo || second > hi) return i;
    for (std::size_t k = 2; k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(text[i + k]);
      if (next < 0x80 || next > 0xBF) return i;
    }
    i += length;
  }
  return n;
}

bool isValidUtf8(std::string_view text) { return firstInvalidUtf8(text) == text.size(); }

}  // namespace engine
