// How money is written on labels: amounts still owed as the number then "$" ("250$"), shop
// prices as "$" then the number ("$300"). Plain decimal, no grouping.
#pragma once

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

namespace game {

inline std::string owedText(int amount) { return std::to_string(amount) + "$"; }

// A label's text made of a prefix, a number and a suffix, built on the stack: the labels that
// are written on every frame allocate nothing. The number reads as std::to_string writes it;
// texts too long for the buffer go to the heap instead.
class NumberText {
 public:
  NumberText(std::string_view prefix, long long number, std::string_view suffix) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, number);
    const std::string_view numberText(digits, static_cast<std::size_t>(result.ptr - digits));
    if (prefix.size() + numberText.size() + suffix.size() > sizeof buffer_) {
      long_ = std::string(prefix) + std::string(numberText) + std::string(suffix);
      view_ = long_;
      return;
    }
    std::size_t n = prefix.copy(buffer_, prefix.size());
    n += numberText.copy(buffer_ + n, numberText.size());
    n += suffix.copy(buffer_ + n, suffix.size());
    view_ = std::string_view(buffer_, n);
  }
  NumberText(const NumberText&) = delete;
  NumberText& operator=(const NumberText&) = delete;
  std::string_view view() const { return view_; }

 private:
  char buffer_[64] = {};
  std::string long_;
  std::string_view view_;
};

inline std::string priceText(int price) {
  std::string text(1, '$');
  text += std::to_string(price);
  return text;
}

}  // namespace game
