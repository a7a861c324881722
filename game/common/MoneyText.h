// How money is written on labels: amounts still owed as the number then "$" ("250$"), shop
// prices as "$" then the number ("$300"). Plain decimal, no grouping.
#pragma once

#include <string>

namespace game {

inline std::string owedText(int amount) { return std::to_string(amount) + "$"; }

inline std::string priceText(int price) {
  std::string text(1, '$');
  text += std::to_string(price);
  return text;
}

}  // namespace game
