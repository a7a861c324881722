// The browser store's decoding of the page's saved entries (the same C++ the browser runs):
// any text decodes without a crash, every line is either a value or set aside, and a good
// line keeps its value whatever the other lines hold.
#include <cstdint>

#include "fuzz_support.h"
#include "store_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text(data, size);
  const web::DecodedStore decoded = web::decodeStoredSettings(text);
  const std::string probe = R"(["campuscaper.fuzzProbe","-12345"])";
  const web::DecodedStore withProbe = web::decodeStoredSettings(std::string(text) + "\n" + probe);
  auto it = withProbe.values.find("fuzzProbe");
  if (it == withProbe.values.end() || it->second != -12345) fuzz::fail("a good entry was lost beside a bad one");
  for (const web::BadStoredEntry& bad : decoded.bad)
    if (bad.why.size() > 200) fuzz::fail("a message quotes too much: " + bad.why.substr(0, 200));
  return 0;
}
