/*
 * Converts colours to and from "#rrggbb" text and keeps UnitFloat values within 0..1.
 */
#include "engine/ui/field_codecs.h"

#include <cmath>
#include <stdexcept>

namespace engine {

namespace {
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// Takes '#' and exactly six hex digits of either case. hex writes lower case, so "#FF8000" comes
// back as "#ff8000".
std::optional<Color> Color::parse(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  std::uint8_t channels[3];
  for (std::size_t i = 0; i < 3; ++i) {
    int hi = hexDigit(text[1 + 2 * i]), lo = hexDigit(text[2 + 2 * i]);
    if (hi < 0 || lo < 0) return std::nullopt;
    channels[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return Color{channels[0], channels[1], channels[2]};
}

std::string Color::hex() const {
  static constexpr char digits[] = "0123456789abcdef";
  std::string s = "#";
  for (std::uint8_t c : {r, g, b}) {
    s += digits[c >> 4];
    s += digits[c & 15];
  }
  return s;
}

void UnitFloat::set(float v) {
  // clamp would let NaN through, since its comparisons with NaN are false. Infinities end up at 0
  // or 1.
  if (std::isnan(v)) throw std::invalid_argument("UnitFloat::set: NaN is not a value within 0..1");
  value_ = std::clamp(v, 0.0f, 1.0f);
}

}  // namespace engine
