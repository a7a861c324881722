// How money is written on labels: amounts still owed as the number then "$" ("250$"), shop
// prices as "$" then the number ("$300"). Plain decimal, no grouping.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace game {

inline std::string owedText(int amount) { return std::to_string(amount) + "$"; }

// Keeps one label showing a prefix, a number and a suffix (always the same prefix and suffix
// for the same keeper). For the labels written on every frame: the text is formatted again only
// when the number has changed, and written only when the label does not already show it (so a
// label rewritten by anything else still gets its text back).
class NumberLabel {
 public:
  template <class Label>
  void show(Label* label, std::string_view prefix, long long number, std::string_view suffix) {
    if (!label) return;
    if (!formatted_ || number != number_) {
      text_.assign(prefix);
      char digits[24];
      auto result = std::to_chars(digits, digits + sizeof digits, number);
      text_.append(digits, static_cast<std::size_t>(result.ptr - digits));
      text_.append(suffix);
      number_ = number;
      formatted_ = true;
    } else if constexpr (requires { label->textStamp(); }) {
      // The same number, and nothing has written to the label since it was found showing it.
      if (label->textStamp() == shownStamp_) return;
    }
    if (label->text() != text_) label->setText(text_);
    if constexpr (requires { label->textStamp(); }) shownStamp_ = label->textStamp();
  }

 private:
  bool formatted_ = false;
  long long number_ = 0;
  std::string text_;
  std::uint64_t shownStamp_ = 0;  // the label's text stamp when it last showed text_
};

inline std::string priceText(int price) {
  std::string text(1, '$');
  text += std::to_string(price);
  return text;
}

}  // namespace game
