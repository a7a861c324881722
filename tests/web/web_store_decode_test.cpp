// Saved progress from the page, decoded entry by entry: a bad entry is set aside by its line
// and every other value loads.
#include <gtest/gtest.h>

#include "store_decode.h"

namespace {

TEST(WebStoreDecodeTest, EachBadEntryIsSetAsideAndEveryOtherValueLoads) {
  struct Case {
    const char* line;  // as the page writes it
    const char* why;   // empty: loads
  };
  const Case cases[] = {
      {R"(["campuscaper.Money","1200"])", ""},
      {R"(["campuscaper.\ud800x","5"])", "unreadable"},  // a key with a lone surrogate
      {R"(["campuscaper.Inst","-2147483648"])", ""},
      {R"(["campuscaper.~events","3"])", ""},  // the escape for a key named like a page entry
      {R"(["campuscaper.Deraction","2147483648"])", "not a 32-bit integer"},
      {R"(["campuscaper.active","1.0"])", "holds \"1.0\", not a 32-bit integer"},
      {R"(["campuscaper.pantactive"," 1"])", "not a 32-bit integer"},
      {R"(["campuscaper.LockedZone2","\udc00"])", "unreadable"},
      {R"(["other.Money","1"])", "not a settings name"},
      {R"(["campuscaper.x",1])", "not a [name, value] pair"},
      {R"([[[[[[["deep"]]]]]]])", "unreadable"},
      {R"(["campuscaper.LockedZone3","1"])", ""},
  };
  std::string text;
  for (const Case& c : cases) text += std::string(c.line) + "\n";
  const web::DecodedStore decoded = web::decodeStoredSettings(text);
  EXPECT_EQ(decoded.values, (std::map<std::string, int, std::less<>>{
                                {"Money", 1200}, {"Inst", INT32_MIN}, {"events", 3}, {"LockedZone3", 1}}));
  std::size_t bad = 0;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    if (std::string(cases[i].why).empty()) continue;
    SCOPED_TRACE(cases[i].line);
    ASSERT_LT(bad, decoded.bad.size());
    EXPECT_EQ(decoded.bad[bad].line, i);
    EXPECT_NE(decoded.bad[bad].why.find(cases[i].why), std::string::npos) << decoded.bad[bad].why;
    ++bad;
  }
  EXPECT_EQ(bad, decoded.bad.size());
}

}  // namespace
